// Fuzz target: the typed-command decision over any line and state. Besides surviving
// every input, no request it produces may carry more data than a frame holds, and every
// whisper starts with a 16-character name cell.

#include "FuzzInput.h"
#include "window/TypedCommand.h"

#include <cstdlib>

namespace {

QString takeText(FuzzInput& fdp, size_t maxLength)
{
    const std::string bytes = fdp.ConsumeRandomLengthString(maxLength);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QStringList takeList(FuzzInput& fdp)
{
    QStringList list;
    const int n = fdp.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < n; ++i)
        list.append(takeText(fdp, 40));
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput fdp(data, size);
    TypedLineInput in;
    static const int kKeys[] = {13, 13, 13, 8, 'a', ' ', 2, 9, 12, 21};
    in.keyAscii = fdp.ConsumeBool() ? fdp.PickValueInArray(kKeys) : fdp.ConsumeIntegral<uint8_t>();
    in.tab = fdp.ConsumeIntegralInRange<int>(0, 7);
    in.broadcastTicked = fdp.ConsumeBool();
    in.whisperTicked = fdp.ConsumeBool();
    in.debugMode = fdp.ConsumeBool();
    in.udpTimeoutFlag = fdp.ConsumeBool();
    in.colour = takeText(fdp, 12);
    in.nickName = takeText(fdp, 20);
    in.plugInChar = takeText(fdp, 2);
    in.userAliases = takeList(fdp);
    in.replyToUser = takeText(fdp, 20);
    in.pendingReplyTo = takeText(fdp, 20);
    in.upgradeUrl = takeText(fdp, 8);
    in.whisperList = takeList(fdp);
    const std::string line = fdp.ConsumeRemainingBytesAsString();
    in.line = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    // Lines near the frame's limit reach the length checks without huge inputs.
    if (!in.line.isEmpty() && in.line.at(0) == QLatin1Char('~')) in.line += QString(9980, QLatin1Char('x'));

    const TypedLineResult r = TypedCommand::parse(in);
    for (const TypedStep& s : r.steps) {
        if (s.kind != TypedStep::Kind::Send) continue;
        if (s.text.size() > TypedCommand::kMaxData) std::abort();
        if (s.type == QLatin1String("WHISPER") && s.text.size() < 16) std::abort();
    }
    if (r.kind == TypedLineKind::TooLong && !r.dropCharacter) std::abort();
    return 0;
}
