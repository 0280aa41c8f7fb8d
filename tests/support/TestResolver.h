#pragma once
// Resolvers that tests put in place of the system's (NameLookup::setForTest), so that no test
// asks a name server: one that knows only localhost, and one that holds every lookup until the
// test answers it, fails it, or never does.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

namespace TestResolver {
// "localhost" answers 127.0.0.1, any other name is unknown. Every test starts with it.
void useLoopback();
} // namespace TestResolver

class HeldResolver
{
public:
    HeldResolver();  // takes every lookup from now on
    ~HeldResolver(); // back to the loopback resolver; a lookup still held is never answered

    HeldResolver(const HeldResolver&) = delete;
    HeldResolver& operator=(const HeldResolver&) = delete;

    // The names asked for and not answered yet, oldest first.
    QStringList pending() const;

    // Answers the oldest held lookup of host with these addresses; false when none is held.
    // The asker hears it from the event loop, as from the system's resolver.
    bool answer(const QString& host, const QList<QHostAddress>& addresses);
    // Answers the oldest held lookup of host as not found; false when none is held.
    bool fail(const QString& host);

private:
    struct Held;
    bool give(const QString& host, const QList<QHostAddress>& addresses, bool found);

    std::shared_ptr<std::deque<Held>> held_;
};
