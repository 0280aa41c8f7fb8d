#pragma once
// Host-name lookup, answered from the event loop. The product asks the system resolver;
// tests put a resolver of their own in its place, to answer, fail or answer late.

#include <QHostInfo>
#include <QObject>
#include <QString>
#include <functional>

namespace NameLookup {

using Done = std::function<void(const QHostInfo&)>;
using Resolver = std::function<void(const QString& host, Done done)>;

// Looks host up; done runs later, from the event loop, and not at all once context is gone.
void lookupHost(const QString& host, QObject* context, Done done);

// The lookups asked for since the start or the last setForTest.
int count();

// Tests: resolver answers every lookup from now on (done may be kept and called later);
// an empty resolver puts the system's back. Either resets the count.
void setForTest(Resolver resolver);

} // namespace NameLookup
