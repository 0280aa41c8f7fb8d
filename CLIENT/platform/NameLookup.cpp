#include "platform/NameLookup.h"

#include <QPointer>
#include <QTimer>

namespace NameLookup {
namespace {

Resolver& testResolver()
{
    static Resolver resolver;
    return resolver;
}

int& lookups()
{
    static int n = 0;
    return n;
}

} // namespace

void lookupHost(const QString& host, QObject* context, Done done)
{
    ++lookups();
    if (!testResolver()) {
        QHostInfo::lookupHost(host, context, std::move(done));
        return;
    }
    QPointer<QObject> guard(context);
    // As the system's, an answer comes from the event loop even when the resolver gives it at once.
    testResolver()(host, [guard, done = std::move(done)](const QHostInfo& info) {
        if (!guard) return;
        QTimer::singleShot(0, guard.data(), [guard, done, info] {
            if (guard) done(info);
        });
    });
}

int count()
{
    return lookups();
}

void setForTest(Resolver resolver)
{
    testResolver() = std::move(resolver);
    lookups() = 0;
}

} // namespace NameLookup
