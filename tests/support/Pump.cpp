/*
 * Turns the event loop in counted steps or against a clock: events and until repeat once, while
 * waitFor and nested let Qt run the loop up to a time limit.
 */
#include "support/Pump.h"

#include "platform/Forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Pump {

void once()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents alone doesn't carry out deleteLater calls made outside a running loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Forms::reapPending();
}

void events(int turns)
{
    for (int i = 0; i < turns; ++i)
        once();
}

bool until(const std::function<bool()>& cond, int maxTurns)
{
    for (int i = 0; i < maxTurns; ++i) {
        if (cond()) return true;
        once();
    }
    // The last turn may have met the condition; with maxTurns 0 this is the only check.
    return cond();
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    const bool ok = QTest::qWaitFor(cond, timeoutMs);
    Forms::reapPending();
    return ok;
}

bool nested(QEventLoop& loop, int deadlineMs)
{
    // Tells a quit by the deadline from an ordinary one.
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        expired = true;
        loop.quit();
    });
    deadline.start(deadlineMs);
    loop.exec();
    if (expired) ADD_FAILURE() << "a nested event loop was still running after " << deadlineMs << " ms";
    return !expired;
}

} // namespace Pump
