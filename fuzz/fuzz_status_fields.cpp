// Fuzz target for the short fields the client reads from received data: the rights record of
// "STATUS" (first byte 0), the build number in the name field of "BUILD" (1), and the colour
// prefix of chat, whisper and sticky lines (2) and of private chat lines (3). The rest is taken one
// byte a character.

#include "connection/ListRecords.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/Ansi.h"
#include "platform/WinColor.h"
#include "window/MarkupScanner.h"
#include "FuzzInput.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

QString text(const std::string& bytes)
{
    return Ansi::decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool onlyDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return !s.isEmpty();
}

void rights(FuzzInput& in)
{
    const QString record = text(in.ConsumeRemainingBytesAsString());
    const ListRecords::Rights r = ListRecords::rightsOf(record);
    const bool flags[] = {r.broadcast, r.page, r.doNotDisturb, r.stickyOnTop, r.lockTaken};
    for (int p = 0; p < 5; ++p)
        check(flags[p] == (p < record.size() && record[p] == u'Y'));
    // Only the first five positions count.
    const ListRecords::Rights cut = ListRecords::rightsOf(record.left(5));
    check(cut.broadcast == r.broadcast && cut.page == r.page && cut.doNotDisturb == r.doNotDisturb &&
          cut.stickyOnTop == r.stickyOnTop && cut.lockTaken == r.lockTaken);
}

void build(FuzzInput& in)
{
    const auto announced = in.ConsumeIntegralInRange<qint64>(0, 999999999);
    const QString name = text(in.ConsumeRemainingBytesAsString());
    const qint64 n = ListRecords::buildNumber(name);
    constexpr qint64 ceiling = qint64(1) << 40;
    check(n >= -ceiling && n <= ceiling);
    const QString trimmed = name.trimmed();
    if (onlyDigits(trimmed) && trimmed.size() <= 12) check(n == trimmed.toLongLong());
    // A number as the server writes it, in its blank-filled name cell, reads back.
    check(ListRecords::buildNumber(QString::number(announced).leftJustified(16)) == announced);
}

void colourPrefix(FuzzInput& in)
{
    const auto written = in.ConsumeIntegralInRange<int32_t>(0, 16777215);
    const QString name = text(in.ConsumeRandomLengthString(20));
    const QString message = text(in.ConsumeRemainingBytesAsString());
    const int32_t value = MarkupScanner::colourPrefixValue(message);
    check(value >= -99999999 && value <= 99999999);

    const ChatLineFields line = MarkupScanner::splitChatLine(name, message);
    check(line.senderColour == value);
    check(line.text == message.mid(8));
    check(name.contains(line.sender) && line.sender.size() <= name.size());

    // The sticky window reads the same eight characters; where they are plain digits the two
    // readers give the same colour.
    const QString prefix = message.left(8);
    const QColor sticky = WinColor::fromText(prefix);
    if (onlyDigits(prefix)) check(sticky == WinColor::toQColor(value));

    // The colour a sender writes, blank-filled to eight, reads back.
    check(MarkupScanner::colourPrefixValue(QString::number(written).leftJustified(8)) == written);
}

void privateLine(FuzzInput& in)
{
    const auto written = in.ConsumeIntegralInRange<int32_t>(0, 16777215);
    const QString message = text(in.ConsumeRemainingBytesAsString());
    const MessagingLayouts::PartnerLine line = MessagingLayouts::partnerLine(message);
    check(line.text == message.mid(8));
    // A colour is read from the prefix alone, and agrees with the sticky window's reader.
    if (line.colour.isValid()) check(line.colour == WinColor::fromText(message.left(8)));
    const MessagingLayouts::PartnerLine sent =
        MessagingLayouts::partnerLine(QString::number(written).leftJustified(8) + message);
    check(sent.colour == WinColor::toQColor(written) && sent.text == message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    switch (in.ConsumeIntegral<uint8_t>() % 4) {
    case 0: rights(in); break;
    case 1: build(in); break;
    case 2: colourPrefix(in); break;
    default: privateLine(in); break;
    }
    return 0;
}
