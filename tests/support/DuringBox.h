#pragma once
#include "platform/Blocking.h"

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs `inside` from the loop of the box that `open` shows, then closes the box if it is still
// open. A box left open is closed after a while: a fault fails the test, never hangs it.
inline void duringBox(const std::function<void(QWidget* box)>& inside, const std::function<void()>& open)
{
    QObject lifetime;
    QTimer::singleShot(0, &lifetime, [&] {
        QWidget* box = Blocking::innermost();
        if (!box) {
            ADD_FAILURE() << "no box";
            return;
        }
        inside(box);
        if (Blocking::isBox(box)) box->hide();
    });
    QTimer::singleShot(5000, &lifetime, [] {
        if (QWidget* box = Blocking::innermost()) box->hide();
    });
    open();
}
