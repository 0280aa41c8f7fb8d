// Fuzz target for the data of the user, buddy, file and operator-panel notices. The first byte
// picks the layout: 0 "PAGE", "SIGNON" and "SIGNOFF" cells; 1 "BUDDYLIST" against a few entries
// taken from the input; 2 the "FILESEND" offer, its bare name and the "ACCEPTFILE" address;
// 3 the operator panel's option list. Besides surviving, what comes back lies inside the input.

#include "FuzzInput.h"
#include "connection/FileOffer.h"
#include "connection/ServerUserData.h"
#include "dialogs/OperatorOptions.h"
#include "platform/Ansi.h"

#include <QHostAddress>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting makes a broken property end the run like a crash, so the fuzzer keeps the input; unlike
// assert, it still works when NDEBUG is defined.
void check(bool ok)
{
    if (!ok) std::abort();
}

// Takes a string of at most maxLength bytes and leaves the rest of the input for later reads, so
// several fields can come from one input.
QString takeText(FuzzInput& in, size_t maxLength)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxLength);
    return Ansi::decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int layout = in.ConsumeIntegralInRange<int>(0, 3);
    switch (layout) {
    case 0: {
        const std::string rest = in.ConsumeRemainingBytesAsString();
        const QString text = Ansi::decode(QByteArray(rest.data(), qsizetype(rest.size())));
        const auto page = ServerUserData::pageCells(text);
        // Joining the two parts must give back the input exactly, so the cut may not trim, pad or
        // drop anything: of 20 characters, a 16-character sender leaves 4 for the text.
        check(page.sender.size() <= 16 && page.sender + page.text == text);
        const auto on = ServerUserData::signOnCells(text);
        check(on.name.size() <= 16 && on.channel.size() <= text.size());
        check(ServerUserData::signOffName(text).size() <= 16);
        break;
    }
    case 1: {
        std::vector<ServerUserData::BuddyEntry> entries;
        const int count = in.ConsumeIntegralInRange<int>(0, 20);
        // Indexes start at 1 to match the range checked below. The names must be taken before the
        // remaining bytes, which use up the input.
        for (int i = 1; i <= count; ++i)
            entries.push_back({i, takeText(in, 20)});
        const std::string rest = in.ConsumeRemainingBytesAsString();
        const QString text = Ansi::decode(QByteArray(rest.data(), qsizetype(rest.size())));
        const auto match = ServerUserData::matchBuddyList(text, entries);
        check(match.found.size() <= ServerUserData::MaxFoundNames);
        // An entry may be enabled at most once; with a count of 0 nothing may be enabled.
        check(match.enabled.size() <= entries.size());
        for (int index : match.enabled)
            check(index >= 1 && index <= count);
        (void)ServerUserData::buddyListNotice(match.found);
        break;
    }
    case 2: {
        const std::string rest = in.ConsumeRemainingBytesAsString();
        const QString text = Ansi::decode(QByteArray(rest.data(), qsizetype(rest.size())));
        const auto offer = FileOffer::splitFileSend(text);
        check(offer.size >= 0 && offer.sizeText.size() <= text.size() && offer.fileName.size() <= text.size());
        const QString bare = FileOffer::bareFileName(offer.fileName);
        // The name must be usable even when the offered one is empty or made only of separators,
        // so an empty result counts as a failure.
        check(!bare.isEmpty() && !bare.contains(u'/') && !bare.contains(u'\\'));
        check(bare != QLatin1String(".") && bare != QLatin1String(".."));
        for (QChar c : bare)
            check(c.unicode() >= 0x20 && c.unicode() != 0x7f);
        // No address is an accepted outcome for malformed text; one that is returned must parse as
        // a host address.
        if (const auto address = FileOffer::acceptedAddress(text)) check(!QHostAddress(*address).isNull());
        break;
    }
    default: {
        const int boxes = in.ConsumeIntegralInRange<int>(0, 12);
        const std::string rest = in.ConsumeRemainingBytesAsString();
        const QString text = Ansi::decode(QByteArray(rest.data(), qsizetype(rest.size())));
        const auto options = parseOperatorOptionList(text, boxes);
        check(int(options.size()) <= boxes);
        // The bound holds for each option on its own: in a 10-character text, a 6-character
        // caption leaves at most 4 for its key.
        for (const OperatorOption& o : options)
            check(o.caption.size() + o.key.size() <= text.size());
        break;
    }
    }
    return 0;
}
