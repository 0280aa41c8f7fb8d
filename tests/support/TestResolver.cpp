/*
 * Replaces the name lookup with functions that ask no server. The loopback resolver answers at
 * once from the name alone, while HeldResolver queues each lookup with its callback until answer()
 * or fail() passes a result through give(). Its destructor puts the loopback resolver back.
 */
#include "support/TestResolver.h"

#include "platform/NameLookup.h"

#include <QHostInfo>

namespace {

QHostInfo notFound()
{
    QHostInfo info;
    // A default QHostInfo carries no error, so without this an unknown name would look like a
    // success with no addresses.
    info.setError(QHostInfo::HostNotFound);
    info.setErrorString(QStringLiteral("Host not found"));
    return info;
}

} // namespace

void TestResolver::useLoopback()
{
    NameLookup::setForTest([](const QString& host, NameLookup::Done done) {
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return done(notFound());
        QHostInfo info;
        info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
        done(info);
    });
}

struct HeldResolver::Held
{
    QString host;
    NameLookup::Done done;
};

HeldResolver::HeldResolver() : held_(std::make_shared<std::deque<Held>>())
{
    // The lambda holds its own share of the queue and not this object, so the queue lives as long
    // as either of them.
    NameLookup::setForTest([held = held_](const QString& host, NameLookup::Done done) {
        held->push_back({host, std::move(done)});
    });
}

HeldResolver::~HeldResolver()
{
    TestResolver::useLoopback();
}

QStringList HeldResolver::pending() const
{
    QStringList hosts;
    for (const Held& h : *held_)
        hosts << h.host;
    return hosts;
}

bool HeldResolver::answer(const QString& host, const QList<QHostAddress>& addresses)
{
    return give(host, addresses, true);
}

bool HeldResolver::fail(const QString& host)
{
    return give(host, {}, false);
}

bool HeldResolver::give(const QString& host, const QList<QHostAddress>& addresses, bool found)
{
    for (auto it = held_->begin(); it != held_->end(); ++it) {
        if (it->host != host) continue;
        // The callback is moved out and its entry erased before the call, since the callback may
        // start another lookup, and that push_back would invalidate the iterator. With a, b, a
        // held, answering a leaves b, a.
        const NameLookup::Done done = std::move(it->done);
        held_->erase(it);
        if (!found) {
            done(notFound());
        } else {
            QHostInfo info;
            info.setAddresses(addresses);
            done(info);
        }
        return true;
    }
    return false;
}
