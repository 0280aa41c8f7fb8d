/*
 * Decides what one typed character, or at Enter the whole line, leads to. TypedCommand::parse
 * reads the copied input, sets the kind and flags of a TypedLineResult and appends steps to it
 * through the local Steps helper; nothing is sent or shown from here. An ordinary character leaves
 * early with steps for the status line only, while Enter runs on through a chain of tests in which
 * the first match returns. At Enter the length tests stand before the steps of the branch they
 * guard, so a line refused as too long keeps its text and its tag flags.
 */
#include "window/TypedCommand.h"

#include "connection/DatagramFrame.h"
#include "platform/Prompts.h"

namespace {

using Kind = TypedStep::Kind;

const QString& kProgramTitle = App_Title;
constexpr int kNoticeMs = 5000;
// The longer time belongs to the notices about a line that is too long; the other notices use
// kNoticeMs.
constexpr int kWarningMs = 7500;

// Only the line is folded to upper case, so the word must be given in upper case. A blank at the
// end of the word is part of the test: "/W " does not match "/WHO".
bool startsWithWord(const QString& line, const QString& word)
{
    return line.left(word.size()).toUpper() == word;
}

// The datagram type as it leaves: "CHAT" carries the digit of tabs 2 to 6. Deciding it
// here, from the tab the line came from, keeps a later tab switch from redirecting it.
QString chatType(int tab)
{
    return tab >= 2 && tab <= 6 ? QStringLiteral("CHAT") + QString::number(tab) : QStringLiteral("CHAT");
}

// A line break at the start, which a paste can leave there, is not sent.
QString withoutLeadingBreak(const QString& line)
{
    // The pair is tested first, or its line feed would stay in front of the text. One break is
    // removed, so a second one is still sent.
    if (line.startsWith(QStringLiteral("\r\n"))) return line.mid(2);
    if (line.startsWith(QLatin1Char('\r')) || line.startsWith(QLatin1Char('\n'))) return line.mid(1);
    return line;
}

// Appends steps to the result it was made with, in call order, which is also the order they are
// executed in. It holds a reference, so the result must outlive it; fields a step doesn't use keep
// their defaults.
class Steps
{
public:
    explicit Steps(TypedLineResult& r) : r_(r) {}

    void add(Kind kind, const QString& text = QString())
    {
        TypedStep s;
        s.kind = kind;
        s.text = text;
        r_.steps.append(s);
    }
    void status(const QString& text, bool bold, int ms)
    {
        TypedStep s;
        s.kind = Kind::Status;
        s.text = text;
        s.flag = bold;
        s.milliseconds = ms;
        r_.steps.append(s);
    }
    void clearStatus() { status(QString(), false, 0); }
    void send(const QString& type, const QString& name, const QString& data)
    {
        TypedStep s;
        s.kind = Kind::Send;
        s.type = type;
        s.name = name;
        s.text = data;
        r_.steps.append(s);
    }
    void box(Kind kind, const QString& text, int style, const QString& title)
    {
        TypedStep s;
        s.kind = kind;
        s.text = text;
        s.style = style;
        s.title = title;
        r_.steps.append(s);
    }
    void timed(Kind kind, int ms)
    {
        TypedStep s;
        s.kind = kind;
        s.milliseconds = ms;
        r_.steps.append(s);
    }
    void debugMode(bool on)
    {
        TypedStep s;
        s.kind = Kind::SetDebugMode;
        s.flag = on;
        r_.steps.append(s);
    }
    void takePending(const QString& name) { add(Kind::TakePendingReply, name); }
    // The end of a line that was sent or acted on: it goes on the stack before it is emptied.
    // discard() does the same without stacking it.
    void finish(const QString& line)
    {
        add(Kind::AddToStack, line);
        add(Kind::EmptyLine);
        add(Kind::EmptyUnsentText);
    }
    void discard()
    {
        add(Kind::EmptyLine);
        add(Kind::EmptyUnsentText);
    }

private:
    TypedLineResult& r_;
};

// The request is never sent: its length would not fit the frame's four digits.
TypedLineResult tooLong(TypedLineResult r)
{
    // The result comes in by value with the steps gathered so far, such as a pending reply target,
    // and these still run. No EmptyLine is added, and the dropped character keeps the Enter out of
    // the line.
    r.kind = TypedLineKind::TooLong;
    r.dropCharacter = true;
    Steps(r).status(QStringLiteral("Line too long to send"), false, kWarningMs);
    return r;
}

struct AliasRequest
{
    QString alias;
    QString message;
};

// "/W" and a blank, then the alias (blanks before it skipped) and the message after it.
AliasRequest splitAlias(const QString& line)
{
    AliasRequest a;
    // Skips "/W ". For "/W  bob hi there" the rest is " bob hi there": start is 1, end is 4, the
    // alias "bob" and the message "hi there".
    const QString rest = line.mid(3);
    qsizetype start = 0;
    while (start < rest.size() && rest.at(start) == QLatin1Char(' '))
        ++start;
    const qsizetype end = rest.indexOf(QLatin1Char(' '), start);
    if (end < 0) {
        a.alias = rest.mid(start);
    } else {
        a.alias = rest.mid(start, end - start);
        a.message = TypedCommand::trimBlanks(rest.mid(end + 1));
    }
    return a;
}

// Entries are an alias, a blank and a nickname; an alias may itself hold blanks, so each
// blank of the entry is tried from the left. An empty alias names no one.
bool findAlias(const QStringList& aliases, const QString& alias, QString& target)
{
    // Without this test an entry that begins with a blank would match, as the piece before that
    // blank is empty too.
    if (alias.isEmpty()) return false;
    for (const QString& entry : aliases) {
        for (qsizetype i = entry.indexOf(QLatin1Char(' ')); i >= 0;
             i = entry.indexOf(QLatin1Char(' '), i + 1)) {
            if (TypedCommand::trimBlanks(entry.left(i)).compare(alias, Qt::CaseInsensitive) == 0) {
                target = TypedCommand::nameCell(entry.mid(i + 1));
                return true;
            }
        }
    }
    return false;
}

} // namespace

QString TypedCommand::nameCell(const QString& name)
{
    return DatagramFrame::nameCell(name);
}

// Unlike QString::trimmed it leaves tabs and line breaks. The second loop stops at from, so a text
// of blanks gives an empty one.
QString TypedCommand::trimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// The order of the tests at Enter is their precedence: plug-in prefix, Broadcast box, "/W ", the
// reply commands, "/UPGRADE ", any other slash, Whisper box, plain chat. With Broadcast ticked,
// "/W bob hi" is therefore broadcast as it stands.
TypedLineResult TypedCommand::parse(const TypedLineInput& in)
{
    TypedLineResult r;
    Steps s(r);
    const QString& typed = in.line;

    s.add(Kind::KeepUnsentText, typed);
    if (in.keyAscii == 8 && typed.isEmpty()) s.add(Kind::ClearTagFlags);

    // The control characters that the markup tag keys type; the tag itself is inserted at key-down.
    switch (in.keyAscii) {
    case 21:
    case 9:
    case 2:
    case 16:
    case 7:
    case 18:
    case 12:
        r.kind = TypedLineKind::DroppedControl;
        r.dropCharacter = true;
        return r;
    default:
        break;
    }

    // Looks at the line before the typed character, so the word takes effect on the next character
    // after it, not just on Enter.
    if (typed.toUpper() == QLatin1String("!PROBE")) {
        r.kind = TypedLineKind::DebugWord;
        const bool on = !in.debugMode;
        const QString word = on ? QStringLiteral("True") : QStringLiteral("False");
        const QString data =
            in.colour + QStringLiteral("Debug mode for ") + in.nickName + QStringLiteral(" is now ") + word;
        s.debugMode(on);
        // Colour and nickname count towards the limit. Debug mode flips even when the announcement
        // is too long to send.
        if (data.size() <= kMaxData)
            s.send(chatType(in.tab), in.nickName, data);
        else
            s.status(QStringLiteral("Line too long to send"), false, kWarningMs);
        s.box(Kind::MessageBox, QStringLiteral("Debug mode is now ") + word, Mb::OKOnly | Mb::Information,
              QStringLiteral("Debug Mode"));
        s.discard();
        return r;
    }

    // While a reply command is typed its target stays on the status line; any other
    // character hands a pending whisperer over, also one equal to the current target.
    QString replyTo = in.replyToUser;
    // A working copy, emptied once its step is added, so that the reply branch below does not hand
    // the same name over twice.
    QString pending = in.pendingReplyTo;
    const bool typingReply =
        startsWithWord(typed, QStringLiteral("/R ")) || startsWithWord(typed, QStringLiteral("/REPLY "));
    if (typingReply) {
        s.status(replyTo.isEmpty() ? QStringLiteral("No one has whispered to you yet")
                                   : QStringLiteral("Replying to ") + replyTo,
                 false, kNoticeMs);
    } else {
        if (!pending.isEmpty()) {
            s.takePending(pending);
            replyTo = pending;
            pending.clear();
        }
        s.clearStatus();
    }

    // For other characters the result stays Typing, with dropCharacter false.
    if (in.keyAscii != 13) return r;

    // Blanks for an empty line first: a line holding only a leftover break goes out empty.
    QString line = typed.isEmpty() ? QString(12, QLatin1Char(' ')) : withoutLeadingBreak(typed);
    r.line = line;

    // Tested before the boxes, so a plug-in request is never broadcast or whispered. It is not
    // stacked.
    if (line.left(1) == in.plugInChar) {
        r.kind = TypedLineKind::PluginStart;
        s.add(Kind::LaunchPlugin, trimBlanks(line.mid(1)));
        s.add(Kind::EmptyLine);
        return r;
    }

    const QString& nick = in.nickName;
    const QString& colour = in.colour;

    if (in.broadcastTicked) {
        if (line.size() > kMaxData) return tooLong(r);
        r.kind = TypedLineKind::Broadcast;
        s.add(Kind::ClearTagFlags);
        // The steps after this one run only on Yes. On another answer the line and the tick stay,
        // but the tag flags are already cleared.
        s.box(Kind::ConfirmBroadcast,
              QStringLiteral("You have chosen to broadcast your message to everyone on the server.  "
                             "Are you sure that this is what you want to do?"),
              Mb::YesNo | Mb::Question, QStringLiteral("Warning! Broadcasting to everyone"));
        s.send(QStringLiteral("BROAD"), nick, line);
        s.add(Kind::UntickBroadcast);
        s.finish(line);
        return r;
    }

    if (startsWithWord(line, QStringLiteral("/W "))) {
        const AliasRequest a = splitAlias(line);
        QString target;
        if (!findAlias(in.userAliases, a.alias, target)) {
            r.kind = TypedLineKind::AliasNotFound;
            s.add(Kind::ClearTagFlags);
            s.status(QStringLiteral("Alias '") + a.alias + QStringLiteral("' not found, message discarded"),
                     false, kNoticeMs);
            s.discard();
            return r;
        }
        // findAlias gives a 16-character cell, so there is a first character: "bob" becomes "Bob"
        // and 13 blanks.
        target[0] = target.at(0).toUpper();
        const QString data = target + colour + a.message;
        if (data.size() > kMaxData) return tooLong(r);
        r.kind = TypedLineKind::AliasWhisper;
        s.add(Kind::ClearTagFlags);
        s.add(Kind::Echo, QStringLiteral("(To ") + trimBlanks(target) + QStringLiteral(") ") + a.message);
        s.send(QStringLiteral("WHISPER"), nick, data);
        s.finish(line);
        return r;
    }

    // "/REPLY" counts here without a blank after it, "/R" does not.
    const bool longReply = startsWithWord(line, QStringLiteral("/REPLY"));
    if (longReply || startsWithWord(line, QStringLiteral("/R "))) {
        // A whisper must carry a target cell: with no one to answer nothing goes out and
        // the line stays, so that it can be sent once someone has whispered.
        if (trimBlanks(replyTo).isEmpty()) {
            r.kind = TypedLineKind::ReplyWithoutTarget;
            r.dropCharacter = true;
            s.add(Kind::ClearTagFlags);
            // While a reply was being typed with an empty target, the same notice was already
            // added above.
            if (!typingReply || !replyTo.isEmpty())
                s.status(QStringLiteral("No one has whispered to you yet"), false, kNoticeMs);
            if (!pending.isEmpty()) {
                s.takePending(pending);
                s.status(QStringLiteral("Reply command now set to reply to ") + pending, false, kNoticeMs);
            }
            return r;
        }
        // Cuts the command and its blank: "/REPLY hi" from 7 and "/R hi" from 3 both give "hi". A
        // bare "/REPLY" gives an empty text.
        const QString text = line.mid(longReply ? 7 : 3);
        const QString data = nameCell(replyTo) + colour + text;
        if (data.size() > kMaxData) return tooLong(r);
        r.kind = TypedLineKind::ReplyWhisper;
        s.add(Kind::ClearTagFlags);
        s.add(Kind::Echo, QStringLiteral("(To ") + trimBlanks(replyTo) + QStringLiteral(") ") + text);
        s.send(QStringLiteral("WHISPER"), nick, data);
        s.clearStatus();
        // Someone who whispered while the reply was being typed becomes the target only now, after
        // this answer has gone to the old one. The notice must follow clearStatus to stay visible.
        if (!pending.isEmpty()) {
            s.takePending(pending);
            s.status(QStringLiteral("Reply command now set to reply to ") + pending, false, kNoticeMs);
        }
        s.finish(line);
        return r;
    }

    // Without the blank, "/UPGRADE" falls through and goes to the server as a command.
    if (startsWithWord(line, QStringLiteral("/UPGRADE "))) {
        s.add(Kind::ClearTagFlags);
        if (trimBlanks(in.upgradeUrl).isEmpty()) {
            r.kind = TypedLineKind::UpgradeUnavailable;
            s.box(Kind::MessageBox,
                  QStringLiteral("The server has not yet provided any upgrade information.  "
                                 "Please try again later"),
                  Mb::OKOnly, kProgramTitle);
            s.discard();
            return r;
        }
        r.kind = TypedLineKind::UpgradeShown;
        s.add(Kind::ShowUpgradeButton);
        s.finish(line);
        return r;
    }

    if (line.startsWith(QLatin1Char('/'))) {
        const QString data = line.mid(1);
        if (data.size() > kMaxData) return tooLong(r);
        r.kind = TypedLineKind::ServerCommand;
        s.add(Kind::ClearTagFlags);
        s.send(QStringLiteral("COMMAND"), nick, data);
        s.finish(line);
        return r;
    }

    if (in.whisperTicked) {
        QStringList names;
        for (const QString& entry : in.whisperList)
            names.append(trimBlanks(entry));
        QString header = QStringLiteral("(To ") + names.join(QStringLiteral(", ")) + QStringLiteral(") ");
        if (header == QLatin1String("(To ) ")) header = QStringLiteral("(To Nobody) ");
        // With several receivers the header travels in the text, so each sees who else got it.
        // With one it is left out, but the echo below always has it.
        const QString text = in.whisperList.size() == 1 ? line : header + line;
        // Every whisper carries the same amount of data.
        if (!in.whisperList.isEmpty() && 16 + colour.size() + text.size() > kMaxData) return tooLong(r);
        r.kind = TypedLineKind::Whisper;
        s.add(Kind::ClearTagFlags);
        s.add(Kind::Echo, header + line);
        for (const QString& entry : in.whisperList) {
            s.send(QStringLiteral("WHISPER"), nick, nameCell(entry) + colour + text);
            // The pause follows every whisper, the last one included.
            s.timed(Kind::Wait, kWhisperPause);
        }
        s.finish(line);
        return r;
    }

    const QString data = colour + line;
    if (data.size() > kMaxData) return tooLong(r);
    r.kind = TypedLineKind::Chat;
    s.add(Kind::ClearTagFlags);
    s.send(chatType(in.tab), nick, data);
    // Armed after the send step, so the wait for an answer starts once the line has gone.
    if (in.udpTimeoutFlag) s.timed(Kind::ArmReplyTimer, kChatReplyTimeout);
    s.finish(line);
    return r;
}
