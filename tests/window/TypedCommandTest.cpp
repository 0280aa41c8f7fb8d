// The typed-command decision: every form of line, with the exact steps and datagram
// fields it produces, in order.

#include "window/TypedCommand.h"

#include "connection/DatagramFrame.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Kind = TypedStep::Kind;
using Lk = TypedLineKind;

// The eight-character colour field that stands in front of the text in chat and whisper data. It
// counts towards the length limit, so the sums in the limit table all include these 8.
const std::string kColour = "00000255";
const std::string k12 = "            "; // what Enter on an empty line sends

// Turns Qt text into std::string, so that expected steps can be written as plain literals and a
// mismatch prints readably.
std::string str(const QString& s)
{
    return s.toStdString();
}

// One line per step: the kind and the fields that kind uses, "|" between them.
std::string render(const TypedStep& s)
{
    // Only the fields a kind uses are written out, so a stray value in another field of the step
    // goes unnoticed here. A new kind needs its own case, or its steps come out as "?" and match
    // no row.
    switch (s.kind) {
    case Kind::KeepUnsentText:
        return "unsent:" + str(s.text);
    case Kind::ClearTagFlags:
        return "tags";
    case Kind::TakePendingReply:
        return "pending:" + str(s.text);
    case Kind::Status:
        return "status:" + str(s.text) + "|" + (s.flag ? "bold" : "plain") + "|" +
               std::to_string(s.milliseconds);
    case Kind::SetDebugMode:
        return std::string("debug:") + (s.flag ? "on" : "off");
    case Kind::Send:
        return "send:" + str(s.type) + "|" + str(s.name) + "|" + str(s.text);
    case Kind::Echo:
        return "echo:" + str(s.text);
    case Kind::Wait:
        return "wait:" + std::to_string(s.milliseconds);
    case Kind::MessageBox:
        return "box:" + str(s.text) + "|" + std::to_string(s.style) + "|" + str(s.title);
    case Kind::ConfirmBroadcast:
        return "confirm:" + str(s.text) + "|" + std::to_string(s.style) + "|" + str(s.title);
    case Kind::LaunchPlugin:
        return "launch:" + str(s.text);
    case Kind::UntickBroadcast:
        return "untick";
    case Kind::ArmReplyTimer:
        return "arm:" + std::to_string(s.milliseconds);
    case Kind::ShowUpgradeButton:
        return "upgrade";
    case Kind::AddToStack:
        return "stack:" + str(s.text);
    case Kind::EmptyLine:
        return "empty";
    case Kind::EmptyUnsentText:
        return "emptyunsent";
    }
    return "?";
}

// The starting point of each test: Enter pressed, by Ann, with nothing ticked and no one to
// answer. A row then changes only what it is about. What is not set here keeps the default of
// TypedLineInput, such as the tab, which leads to CHAT and not CHAT3.
TypedLineInput baseInput()
{
    TypedLineInput in;
    in.keyAscii = 13;
    in.colour = QString::fromStdString(kColour);
    in.nickName = "Ann";
    in.plugInChar = "\\";
    // An entry is an alias, a blank and the target name. The list covers the awkward forms: blanks
    // before the alias, a target in lower case, one longer than 16 characters, and "bob" twice,
    // where the first entry must win, so /W bob goes to Robert and not to Bobby.
    in.userAliases = {"bob Robert", "  sam Samuel", "eve eve_smith", "tom thomas_the_tank_engine",
                      "bob Bobby"};
    return in;
}

// One case of the tables: how the input differs from baseInput() and the whole result expected.
// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters and digits.
struct Row
{
    const char* name;
    std::function<void(TypedLineInput&)> setup;
    Lk kind;
    // True where the typed character must be swallowed: the control characters, and an Enter whose
    // line stays in the box because it could not be sent.
    bool drop;
    std::vector<std::string> steps;
};

// Lets the test library print a failing row by its name instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.name;
}

// Carries no state; it ties the one test body below to the three tables. A new table runs only
// once it has an INSTANTIATE_TEST_SUITE_P line of its own.
class TypedCommandTable : public ::testing::TestWithParam<Row>
{
};

TEST_P(TypedCommandTable, ProducesExactSteps)
{
    const Row& row = GetParam();
    // A fresh input for each row, so no row can see what another one changed.
    TypedLineInput in = baseInput();
    row.setup(in);
    const TypedLineResult r = TypedCommand::parse(in);
    std::vector<std::string> got;
    for (const TypedStep& s : r.steps)
        got.push_back(render(s));
    // The lists are compared whole, so a missing, extra or swapped step fails the row as much as a
    // wrong field does.
    EXPECT_EQ(got, row.steps);
    EXPECT_EQ(r.kind, row.kind);
    EXPECT_EQ(r.dropCharacter, row.drop);
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// A status step with empty text, which wipes the status line. This and the names below must stay
// above the tables: the rows copy them while the file's globals are set up from top to bottom, and
// would otherwise read strings not yet built.
const std::string kClear = "status:|plain|0";
// Names padded to the 16 characters of a name cell, the form in which a whisper's target stands at
// the start of its data.
const std::string kBob = "Bob             ";
const std::string kCarl = "Carl            ";
const std::string kRobert = "Robert          ";

// ---- Characters that are not Enter ----
const Row kTyping[] = {
    {"PlainCharacterClearsStatus",
     [](auto& i) {
         // The line is the text before the key takes effect: "hel" is kept as unsent text, without
         // the "l" being typed.
         i.line = "hel";
         i.keyAscii = 'l';
     },
     Lk::Typing,
     false,
     {"unsent:hel", kClear}},
    {"PendingWhispererTakenOver",
     [](auto& i) {
         i.line = "hi";
         i.keyAscii = 'x';
         // The line is no reply, so Carl, who whispered last, may replace Bob as the one to answer
         // as soon as a key is typed.
         i.replyToUser = "Bob             ";
         i.pendingReplyTo = "Carl            ";
     },
     Lk::Typing,
     false,
     {"unsent:hi", "pending:" + kCarl, kClear}},
    {"PendingEqualToCurrentIsClearedToo",
     [](auto& i) {
         i.line = "hi";
         i.keyAscii = 'x';
         // Both names are the same, yet the step must still come: it also empties the pending
         // name, which would otherwise be left waiting.
         i.replyToUser = "Bob             ";
         i.pendingReplyTo = "Bob             ";
     },
     Lk::Typing,
     false,
     {"unsent:hi", "pending:" + kBob, kClear}},
    {"ShortReplyLowerCaseShowsTarget",
     [](auto& i) {
         i.line = "/r ";
         i.keyAscii = 'h';
         // A reply to Bob is being typed, so Carl stays pending and there is no "pending" step.
         // Taking him over here would send the rest of the reply to the wrong person.
         i.replyToUser = "Bob             ";
         i.pendingReplyTo = "Carl            ";
     },
     Lk::Typing,
     false,
     {"unsent:/r ", "status:Replying to " + kBob + "|plain|5000"}},
    {"LongReplyWithNoOneToAnswer",
     [](auto& i) {
         i.line = "/Reply x";
         i.keyAscii = 'h';
     },
     Lk::Typing,
     false,
     {"unsent:/Reply x", "status:No one has whispered to you yet|plain|5000"}},
    {"ReplyWordWithoutBlankIsNoReplyNotice",
     [](auto& i) {
         // The notice needs the blank after the word. Without it the line counts as ordinary
         // typing and the status is just cleared.
         i.line = "/REPLY";
         i.keyAscii = 'x';
     },
     Lk::Typing,
     false,
     {"unsent:/REPLY", kClear}},
    {"BackspaceOnEmptyLineClearsTags",
     [](auto& i) {
         i.line = "";
         // Backspace with nothing left to delete resets the tag flags. The next row shows that
         // with text in the line they stay as they are.
         i.keyAscii = 8;
     },
     Lk::Typing,
     false,
     {"unsent:", "tags", kClear}},
    {"BackspaceOnTextKeepsTags",
     [](auto& i) {
         i.line = "a";
         i.keyAscii = 8;
     },
     Lk::Typing,
     false,
     {"unsent:a", kClear}},
    {"CtrlBCharacterDropped",
     [](auto& i) {
         i.line = "x[b]";
         i.keyAscii = 2;
     },
     Lk::DroppedControl,
     true,
     {"unsent:x[b]"}},
    {"DebugWordAnyCaseOn",
     [](auto& i) {
         // The word works without Enter: it is already complete in the line when the next key,
         // here "x", arrives. Tab 3 makes the announcement go out as CHAT3.
         i.line = "!pRoBe";
         i.keyAscii = 'x';
         i.tab = 3;
     },
     Lk::DebugWord,
     false,
     {"unsent:!pRoBe", "debug:on", "send:CHAT3|Ann|" + kColour + "Debug mode for Ann is now True",
      "box:Debug mode is now True|64|Debug Mode", "empty", "emptyunsent"}},
    {"DebugWordAtEnterOff",
     [](auto& i) {
         i.line = "!PROBE";
         // With debug mode already on, the same word turns it off. Enter does not send the word as
         // chat as well, and it is not put on the stack.
         i.debugMode = true;
     },
     Lk::DebugWord,
     false,
     {"unsent:!PROBE", "debug:off", "send:CHAT|Ann|" + kColour + "Debug mode for Ann is now False",
      "box:Debug mode is now False|64|Debug Mode", "empty", "emptyunsent"}},
    {"DebugWordWithBlankIsChat",
     [](auto& i) { i.line = "!PROBE "; },
     Lk::Chat,
     false,
     {"unsent:!PROBE ", kClear, "tags", "send:CHAT|Ann|" + kColour + "!PROBE ", "stack:!PROBE ", "empty",
      "emptyunsent"}},
};
INSTANTIATE_TEST_SUITE_P(Typing, TypedCommandTable, ::testing::ValuesIn(kTyping), rowName);

TEST(TypedCommand, EveryTagKeyCharacterIsDroppedAndNothingElseRuns)
{
    // Control characters as the keyboard gives them, each the letter's place in the alphabet: 21
    // is Ctrl+U, 9 Ctrl+I (also Tab), 2 Ctrl+B, and so on.
    for (int code : {21, 9, 2, 16, 7, 18, 12}) {
        TypedLineInput in = baseInput();
        in.line = "!PROBE"; // the debug word must not fire on a dropped character
        in.keyAscii = code;
        const TypedLineResult r = TypedCommand::parse(in);
        EXPECT_EQ(r.kind, Lk::DroppedControl) << code;
        EXPECT_TRUE(r.dropCharacter) << code;
        // The one step is the keeping of the unsent text, which comes before the character is
        // judged.
        EXPECT_EQ(r.steps.size(), 1) << code;
    }
}

// ---- Enter ----
const std::string kConfirm =
    "confirm:You have chosen to broadcast your message to everyone on the server.  Are you sure that this is "
    "what you want to do?|36|Warning! Broadcasting to everyone";

// Most lines that go out share a frame of steps: keep the text, clear the status, clear the tags,
// act, stack the line as typed, empty the box and the unsent text. The rows matter most where they
// leave this pattern. An empty line is sent and stacked as twelve blanks, and a leading line break
// is removed from what is sent and stacked, but not from the unsent text.
const Row kEnter[] = {
    {"EmptyLineSendsTwelveBlanks",
     [](auto& i) { i.line = ""; },
     Lk::Chat,
     false,
     {"unsent:", kClear, "tags", "send:CHAT|Ann|" + kColour + k12, "stack:" + k12, "empty", "emptyunsent"}},
    {"ChatFromTabOne",
     [](auto& i) { i.line = "hello all"; },
     Lk::Chat,
     false,
     {"unsent:hello all", kClear, "tags", "send:CHAT|Ann|" + kColour + "hello all", "stack:hello all",
      "empty", "emptyunsent"}},
    {"ChatFromTabThreeWithReplyTimer",
     [](auto& i) {
         i.line = "hi";
         i.tab = 3;
         i.colour = "00065280";
         // With this flag set, the timer is armed straight after the send and before the line is
         // stacked.
         i.udpTimeoutFlag = true;
     },
     Lk::Chat,
     false,
     {"unsent:hi", kClear, "tags", "send:CHAT3|Ann|00065280hi", "arm:10000", "stack:hi", "empty",
      "emptyunsent"}},
    {"LeadingLineBreakRemoved",
     [](auto& i) { i.line = "\r\nhi"; },
     Lk::Chat,
     false,
     {"unsent:\r\nhi", kClear, "tags", "send:CHAT|Ann|" + kColour + "hi", "stack:hi", "empty",
      "emptyunsent"}},
    {"LoneLineBreakGoesOutEmpty",
     [](auto& i) { i.line = "\r\n"; },
     Lk::Chat,
     false,
     {"unsent:\r\n", kClear, "tags", "send:CHAT|Ann|" + kColour, "stack:", "empty", "emptyunsent"}},

    {"PluginStartTrimmedNotStackedTagsKept",
     [](auto& i) {
         i.line = "\\ verse john 3:16  ";
         // The plugin prefix is looked at before the broadcast box, so nothing is broadcast and
         // the box stays ticked. The prefix and the outer blanks are removed from what is
         // launched.
         i.broadcastTicked = true;
     },
     Lk::PluginStart,
     false,
     {"unsent:\\ verse john 3:16  ", kClear, "launch:verse john 3:16", "empty"}},
    {"OtherPluginPrefixExact",
     [](auto& i) {
         i.line = "#Stock ibm";
         i.plugInChar = "#";
     },
     Lk::PluginStart,
     false,
     {"unsent:#Stock ibm", kClear, "launch:Stock ibm", "empty"}},
    {"EmptyPrefixStartsNothing",
     [](auto& i) {
         i.line = "\\verse";
         // Any line starts with an empty string, so without a special case an empty prefix would
         // turn all chat into plugin starts.
         i.plugInChar = "";
     },
     Lk::Chat,
     false,
     {"unsent:\\verse", kClear, "tags", "send:CHAT|Ann|" + kColour + "\\verse", "stack:\\verse", "empty",
      "emptyunsent"}},
    {"BroadcastSendsCommandLineAsTyped",
     [](auto& i) {
         i.line = "/w bob hi";
         // Broadcast comes before both the slash commands and the whisper box: "/w bob hi" goes to
         // everyone as typed, without a colour field. The box is unticked after the send, so the
         // next line is not broadcast too.
         i.broadcastTicked = true;
         i.whisperTicked = true;
     },
     Lk::Broadcast,
     false,
     {"unsent:/w bob hi", kClear, "tags", kConfirm, "send:BROAD|Ann|/w bob hi", "untick", "stack:/w bob hi",
      "empty", "emptyunsent"}},
    {"AliasWhisperBlanksAndCase",
     [](auto& i) {
         // Runs of blanks and upper case do not matter: "BOB" finds "bob", and the message is
         // trimmed to "hello". The stack still gets the line as typed. An alias also goes before
         // the whisper box, so Carl receives nothing.
         i.line = "/w  BOB   hello  ";
         i.whisperTicked = true;
         i.whisperList = {"Carl            "};
     },
     Lk::AliasWhisper,
     false,
     {"unsent:/w  BOB   hello  ", kClear, "tags", "echo:(To Robert) hello",
      "send:WHISPER|Ann|" + kRobert + kColour + "hello", "stack:/w  BOB   hello  ", "empty", "emptyunsent"}},
    {"AliasEntryWithLeadingBlanks",
     [](auto& i) { i.line = "/W sam hi there"; },
     Lk::AliasWhisper,
     false,
     {"unsent:/W sam hi there", kClear, "tags", "echo:(To Samuel) hi there",
      "send:WHISPER|Ann|Samuel          " + kColour + "hi there", "stack:/W sam hi there", "empty",
      "emptyunsent"}},
    {"AliasTargetCapitalisedAndCut",
     [](auto& i) { i.line = "/W tom x"; },
     Lk::AliasWhisper,
     false,
     {"unsent:/W tom x", kClear, "tags", "echo:(To Thomas_the_tank_) x",
      "send:WHISPER|Ann|Thomas_the_tank_" + kColour + "x", "stack:/W tom x", "empty", "emptyunsent"}},
    {"AliasWithoutMessage",
     [](auto& i) { i.line = "/W eve"; },
     Lk::AliasWhisper,
     false,
     {"unsent:/W eve", kClear, "tags", "echo:(To Eve_smith) ", "send:WHISPER|Ann|Eve_smith       " + kColour,
      "stack:/W eve", "empty", "emptyunsent"}},
    {"AliasNotFoundDiscards",
     [](auto& i) { i.line = "/W zed hi"; },
     Lk::AliasNotFound,
     false,
     {"unsent:/W zed hi", kClear, "tags", "status:Alias 'zed' not found, message discarded|plain|5000",
      "empty", "emptyunsent"}},
    {"AliasOnlyBlanksNotFound",
     [](auto& i) {
         i.line = "/W    ";
         // Split at its first blank, " x" would give an empty alias, and a line of blanks after /W
         // would match it and whisper to x. The blanks in front have to go first.
         i.userAliases = {" x"};
     },
     Lk::AliasNotFound,
     false,
     {"unsent:/W    ", kClear, "tags", "status:Alias '' not found, message discarded|plain|5000", "empty",
      "emptyunsent"}},
    {"ShortReply",
     [](auto& i) {
         // At Enter too, a reply shows its target in place of the cleared status, and the status
         // is cleared only after the send. The status uses the padded name, the echo the trimmed
         // one.
         i.line = "/r hi";
         i.replyToUser = "Bob             ";
     },
     Lk::ReplyWhisper,
     false,
     {"unsent:/r hi", "status:Replying to " + kBob + "|plain|5000", "tags", "echo:(To Bob) hi",
      "send:WHISPER|Ann|" + kBob + kColour + "hi", kClear, "stack:/r hi", "empty", "emptyunsent"}},
    {"LongReplyThenPendingBecomesTarget",
     [](auto& i) {
         i.line = "/REPLY hi there";
         i.replyToUser = "Bob";
         // Carl is taken over only after the send, so this reply still goes to Bob and the next
         // one to Carl. A target stored without padding, as "Bob" here, is filled up to 16
         // characters in the data.
         i.pendingReplyTo = "Carl            ";
     },
     Lk::ReplyWhisper,
     false,
     {"unsent:/REPLY hi there", "status:Replying to Bob|plain|5000", "tags", "echo:(To Bob) hi there",
      "send:WHISPER|Ann|" + kBob + kColour + "hi there", kClear, "pending:" + kCarl,
      "status:Reply command now set to reply to " + kCarl + "|plain|5000", "stack:/REPLY hi there", "empty",
      "emptyunsent"}},
    {"ReplyWordRunOnTakesPendingFirst",
     [](auto& i) {
         // Without the blank this is no reply while the status is worked out, so Carl is taken
         // over first, yet Enter still treats it as one. The text starts after seven characters,
         // the word and the place of the blank, which leaves "i".
         i.line = "/REPLYhi";
         i.replyToUser = "Bob             ";
         i.pendingReplyTo = "Carl            ";
     },
     Lk::ReplyWhisper,
     false,
     {"unsent:/REPLYhi", "pending:" + kCarl, kClear, "tags", "echo:(To Carl) i",
      "send:WHISPER|Ann|" + kCarl + kColour + "i", kClear, "stack:/REPLYhi", "empty", "emptyunsent"}},
    {"ReplyWithNoOneKeepsLine",
     [](auto& i) { i.line = "/R hi"; },
     Lk::ReplyWithoutTarget,
     true,
     {"unsent:/R hi", "status:No one has whispered to you yet|plain|5000", "tags"}},
    {"BlankTargetCountsAsNoOne",
     [](auto& i) {
         i.line = "/REPLYx";
         // Sixteen blanks are an empty name cell, not a person. The Enter is dropped and no step
         // empties the box, so the typed text is not lost.
         i.replyToUser = "                ";
     },
     Lk::ReplyWithoutTarget,
     true,
     {"unsent:/REPLYx", kClear, "tags", "status:No one has whispered to you yet|plain|5000"}},
    {"ReplyWithOnlyPendingArms",
     [](auto& i) {
         i.line = "/R hi";
         // The reply is refused because no target was set when Enter came. Carl then becomes the
         // target, and the line stays in the box, neither sent nor stacked.
         i.pendingReplyTo = "Carl            ";
     },
     Lk::ReplyWithoutTarget,
     true,
     {"unsent:/R hi", "status:No one has whispered to you yet|plain|5000", "tags", "pending:" + kCarl,
      "status:Reply command now set to reply to " + kCarl + "|plain|5000"}},
    {"UpgradeWithoutAddress",
     [](auto& i) {
         i.line = "/upgrade now";
         // An address of blanks counts as none. The user gets a message box, and the line is
         // emptied without being stacked.
         i.upgradeUrl = "   ";
     },
     Lk::UpgradeUnavailable,
     false,
     {"unsent:/upgrade now", kClear, "tags",
      "box:The server has not yet provided any upgrade information.  Please try again later|0|Zolvane Trevik "
      "Chat Client",
      "empty", "emptyunsent"}},
    {"UpgradeWithAddress",
     [](auto& i) {
         // The blank after the word is what makes this the local command. The next row has none,
         // and the word goes to the server like any other command.
         i.line = "/UPGRADE ";
         i.upgradeUrl = "http://example.org/new";
     },
     Lk::UpgradeShown,
     false,
     {"unsent:/UPGRADE ", kClear, "tags", "upgrade", "stack:/UPGRADE ", "empty", "emptyunsent"}},
    {"UpgradeWordAloneIsCommand",
     [](auto& i) { i.line = "/UPGRADE"; },
     Lk::ServerCommand,
     false,
     {"unsent:/UPGRADE", kClear, "tags", "send:COMMAND|Ann|UPGRADE", "stack:/UPGRADE", "empty",
      "emptyunsent"}},
    {"ServerCommandBeforeWhisperBox",
     [](auto& i) {
         // This begins with "/w" but has no blank after it, so it is no alias whisper. As a server
         // command it loses its slash and ignores the ticked whisper box.
         i.line = "/whois Bob";
         i.whisperTicked = true;
         i.whisperList = {"Carl            "};
     },
     Lk::ServerCommand,
     false,
     {"unsent:/whois Bob", kClear, "tags", "send:COMMAND|Ann|whois Bob", "stack:/whois Bob", "empty",
      "emptyunsent"}},
    {"SlashAloneIsEmptyCommand",
     [](auto& i) { i.line = "/"; },
     Lk::ServerCommand,
     false,
     {"unsent:/", kClear, "tags", "send:COMMAND|Ann|", "stack:/", "empty", "emptyunsent"}},
    {"WhisperOneTargetNoHeaderInData",
     [](auto& i) {
         i.line = "psst";
         // The tab plays no part in a whisper: the type is WHISPER on all of them. With a single
         // target the "(To Bob)" header is only echoed, not sent.
         i.tab = 2;
         i.whisperTicked = true;
         i.whisperList = {"Bob             "};
     },
     Lk::Whisper,
     false,
     {"unsent:psst", kClear, "tags", "echo:(To Bob) psst", "send:WHISPER|Ann|" + kBob + kColour + "psst",
      "wait:25", "stack:psst", "empty", "emptyunsent"}},
    {"WhisperTwoTargetsHeaderInData",
     [](auto& i) {
         i.line = "psst";
         i.whisperTicked = true;
         // With more than one target the header travels in the data, so each receiver sees who
         // else got the message. Names are trimmed in the header and padded in the cell. A wait
         // follows each send, the last one included.
         i.whisperList = {"Bob             ", "Carl"};
     },
     Lk::Whisper,
     false,
     {"unsent:psst", kClear, "tags", "echo:(To Bob, Carl) psst",
      "send:WHISPER|Ann|" + kBob + kColour + "(To Bob, Carl) psst", "wait:25",
      "send:WHISPER|Ann|" + kCarl + kColour + "(To Bob, Carl) psst", "wait:25", "stack:psst", "empty",
      "emptyunsent"}},
    {"WhisperToNobodyOnlyEchoes",
     [](auto& i) {
         i.line = "psst";
         // The box is ticked but the list is empty. The line must not fall through to public chat:
         // it is echoed to "Nobody" and nothing is sent.
         i.whisperTicked = true;
     },
     Lk::Whisper,
     false,
     {"unsent:psst", kClear, "tags", "echo:(To Nobody) psst", "stack:psst", "empty", "emptyunsent"}},
};
INSTANTIATE_TEST_SUITE_P(Enter, TypedCommandTable, ::testing::ValuesIn(kEnter), rowName);

// ---- The frame's limit: 9999 data characters ----
const std::string kTooLong = "status:Line too long to send|plain|7500";

// The limit applies to the data, not to the typed line: chat adds the 8 colour characters, so 9991
// + 8 = 9999 just fits and 9992 does not. A line that is too long is refused before the tags are
// cleared or anything is echoed, and it stays in the box.
const Row kLimit[] = {
    {"ChatAtLimitSent",
     [](auto& i) { i.line = QString(9991, 'x'); },
     Lk::Chat,
     false,
     {"unsent:" + std::string(9991, 'x'), kClear, "tags", "send:CHAT|Ann|" + kColour + std::string(9991, 'x'),
      "stack:" + std::string(9991, 'x'), "empty", "emptyunsent"}},
    {"ChatOverLimitKept",
     [](auto& i) { i.line = QString(9992, 'x'); },
     Lk::TooLong,
     true,
     {"unsent:" + std::string(9992, 'x'), kClear, kTooLong}},
    {"BroadcastOverLimitNotAsked",
     [](auto& i) {
         // A broadcast carries no colour, so the text alone is counted and 10000 is one too many.
         // The check comes before the question, so the user is not asked to confirm something that
         // cannot be sent.
         i.line = QString(10000, 'x');
         i.broadcastTicked = true;
     },
     Lk::TooLong,
     true,
     {"unsent:" + std::string(10000, 'x'), kClear, kTooLong}},
    {"CommandOverLimit",
     [](auto& i) { i.line = "/" + QString(10000, 'x'); },
     Lk::TooLong,
     true,
     {"unsent:/" + std::string(10000, 'x'), kClear, kTooLong}},
    {"AliasOverLimit",
     [](auto& i) { i.line = "/W bob " + QString(9976, 'x'); },
     Lk::TooLong,
     true,
     {"unsent:/W bob " + std::string(9976, 'x'), kClear, kTooLong}},
    {"ReplyOverLimitKeepsPending",
     [](auto& i) {
         // The name cell and the colour count as well: 16 + 8 + 9976 = 10000. The reply did not go
         // out, so Carl stays pending and Bob is still the target for a shortened line.
         i.line = "/R " + QString(9976, 'x');
         i.replyToUser = "Bob";
         i.pendingReplyTo = "Carl";
     },
     Lk::TooLong,
     true,
     {"unsent:/R " + std::string(9976, 'x'), "status:Replying to Bob|plain|5000", kTooLong}},
    {"OneWhisperOverLimit",
     [](auto& i) {
         // 16 + 8 + 9976 = 10000 again. A single target has no header in the data, so 9975
         // characters would still fit.
         i.line = QString(9976, 'x');
         i.whisperTicked = true;
         i.whisperList = {"Bob"};
     },
     Lk::TooLong,
     true,
     {"unsent:" + std::string(9976, 'x'), kClear, kTooLong}},
    // "(To Bob, Carl) " is 15 characters: 16 + 8 + 15 + 9960 = 9999.
    {"TwoWhispersCountHeader",
     [](auto& i) {
         i.line = QString(9961, 'x');
         i.whisperTicked = true;
         i.whisperList = {"Bob", "Carl"};
     },
     Lk::TooLong,
     true,
     {"unsent:" + std::string(9961, 'x'), kClear, kTooLong}},
    {"DebugWordWithHugeNameStillFlips",
     [](auto& i) {
         i.line = "!probe";
         // The announcement would hold 8 + 15 + 9990 + 12 = 10025 characters. Only its send is
         // replaced by the notice; the mode still changes, the box still appears and the line is
         // emptied.
         i.nickName = QString(9990, 'n');
     },
     Lk::DebugWord,
     false,
     {"unsent:!probe", "debug:on", kTooLong, "box:Debug mode is now True|64|Debug Mode", "empty",
      "emptyunsent"}},
};
INSTANTIATE_TEST_SUITE_P(Limit, TypedCommandTable, ::testing::ValuesIn(kLimit), rowName);

TEST(TypedCommand, TwoWhispersAtLimitAreSent)
{
    TypedLineInput in = baseInput();
    // One character less than in the table's row for two targets, which brings each whisper to
    // exactly the limit.
    in.line = QString(9960, 'x');
    in.whisperTicked = true;
    in.whisperList = {"Bob", "Carl"};
    const TypedLineResult r = TypedCommand::parse(in);
    ASSERT_EQ(r.kind, Lk::Whisper);
    int sent = 0;
    for (const TypedStep& s : r.steps) {
        if (s.kind != Kind::Send) continue;
        ++sent;
        EXPECT_EQ(s.text.size(), TypedCommand::kMaxData);
    }
    // Without this count the test would also pass if no send step came at all, since the loop
    // would then check nothing.
    EXPECT_EQ(sent, 2);
}

// The frames the sends become, byte for byte.
std::vector<std::string> framesOf(const TypedLineInput& in)
{
    // Runs the parser and the frame builder together, so a change to either that alters the bytes
    // sent shows up here.
    std::vector<std::string> frames;
    for (const TypedStep& s : TypedCommand::parse(in).steps)
        if (s.kind == Kind::Send) frames.push_back(str(DatagramFrame::buildText(s.type, s.name, s.text)));
    return frames;
}

TEST(TypedCommand, FramesOnTheWire)
{
    TypedLineInput in = baseInput();
    in.line = "hi";
    // The type fills 12 characters, the name 16, and then come four digits for the length of the
    // data: 0010 is 8 for the colour and 2 for "hi". Four digits are also why the data cannot
    // exceed 9999.
    EXPECT_EQ(framesOf(in), std::vector<std::string>{"CHAT        Ann             001000000255hi"});
    in.tab = 3;
    EXPECT_EQ(framesOf(in), std::vector<std::string>{"CHAT3       Ann             001000000255hi"});
    // Tab 3 is still set from the step before, but the ticked whisper box decides the type. The
    // length 0041 is 16 for the target, 8 for the colour, 15 for the header and 2 for the text.
    in.whisperTicked = true;
    in.whisperList = {"Bob             ", "Carl            "};
    EXPECT_EQ(framesOf(in),
              (std::vector<std::string>{
                  "WHISPER     Ann             0041Bob             00000255(To Bob, Carl) hi",
                  "WHISPER     Ann             0041Carl            00000255(To Bob, Carl) hi"}));
}

TEST(TypedCommand, NameCellAndBlankTrim)
{
    // An empty name still gives a full cell, because the fields behind it are found by their
    // position.
    EXPECT_EQ(TypedCommand::nameCell(""), QString(16, ' '));
    EXPECT_EQ(TypedCommand::nameCell("Bob"), "Bob             ");
    // The seventeenth letter is cut off, so a long name cannot push the colour and the text out of
    // place.
    EXPECT_EQ(TypedCommand::nameCell("abcdefghijklmnopq"), "abcdefghijklmnop");
    // Only blanks are trimmed, as the datagram words expect; other white space is text.
    EXPECT_EQ(TypedCommand::trimBlanks("  a\tb \t "), "a\tb \t");
    EXPECT_EQ(TypedCommand::trimBlanks("    "), "");
}

} // namespace
