#include "support/Pump.h"

#include "platform/Forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace Pump {

void once()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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
    return cond();
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    const bool ok = QTest::qWaitFor(cond, timeoutMs);
    Forms::reapPending();
    return ok;
}

} // namespace Pump
