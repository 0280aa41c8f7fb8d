#pragma once
// One event filter of a kind for the whole program: made and put on the application at the first
// call, and owned by it.

#include <QCoreApplication>

template <typename Filter> Filter* installAppFilterOnce()
{
    static Filter* const filter = [] {
        auto* f = new Filter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    return filter;
}
