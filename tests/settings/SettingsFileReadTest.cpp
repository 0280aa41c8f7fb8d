// Client.INI as read: conversions of Apply_Setting, limits of the lists, odd lines, round trip.

#include "SettingsTestSupport.h"

#include <functional>

namespace {

// Checks how text from Client.INI becomes values in the shared state G, by two routes. Some tests
// hand one key and value straight to Apply_Setting, which converts by the type of the setting;
// others put a whole file in place and call Read_Settings, which also has to split lines and fill
// the lists. Results are read from G, and several tests then turn G back into text with
// Settings_File_Text to see that reading and writing agree. Since G keeps its values between
// calls, loops over cases reset it, or the field under test, before each one.
class SettingsReadTest : public SettingsTest
{
};

// Lowercase words for comparing results; the file itself holds True and False.
QString b(bool v)
{
    return v ? "true" : "false";
}

struct ConversionCase
{
    const char* key;
    QString value;
    // Runs after Apply_Setting and looks G up at that moment, so it sees the converted value and
    // not the one from when the table was built.
    std::function<QString()> read;
    QString expected;
};

std::vector<ConversionCase> conversionCases()
{
    auto localPort = [] { return QString::number(G.LocalPort); };
    auto pongLimit = [] { return QString::number(G.PongLimit); };
    auto ping = [] { return QString::number(G.PingInterval); };
    // Each case starts from the defaults, so an expected 3201, 17000 or 5 in the number cases
    // means the value was refused. "12.5xyz" reads as 12.5 and goes to the even 12, while "13.5"
    // goes to 14. Text without a number gives 0 for LocalPort, and for PingInterval that 0 is then
    // raised to 10000. Clamping comes after the range check: 70000 is lowered to 62000, but
    // 99999999999 is refused and leaves 17000.
    return {
        // int16 numbers: leading number, blanks before it, a half to the even neighbour, range kept.
        {"LocalPort", " 4000", localPort, "4000"},
        {"localport", "4001", localPort, "4001"},
        {"LoCaLpOrT", "  12.5xyz", localPort, "12"},
        {"LocalPort", "13.5", localPort, "14"},
        {"LocalPort", "-2.5", localPort, "-2"},
        {"LocalPort", "abc", localPort, "0"},
        {"LocalPort", "", localPort, "0"},
        {"LocalPort", "32767", localPort, "32767"},
        {"LocalPort", "32768", localPort, "3201"},
        {"LocalPort", "-32768", localPort, "-32768"},
        {"LocalPort", "-32769", localPort, "3201"},
        {"LocalPort", "+5", localPort, "5"},
        {"LocalPort", "1.5", localPort, "2"},
        {"LocalPort", ".5", localPort, "0"},
        {"LocalPort", "-", localPort, "0"},
        {"LocalPort", QString(400, '9'), localPort, "3201"},
        {"LocalPort", "0." + QString(400, '0') + "1", localPort, "0"},
        {"ServerPort", "3300.4", [] { return QString::number(G.ServerPort); }, "3300"},
        {"ShowInTaskbar", " 2", [] { return QString::number(G.ShowInTaskbar); }, "2"},
        {"PlaySound", " 0", [] { return QString::number(G.PlaySound); }, "0"},
        // The keep-alive period is held between 10000 and 62000, also when the value held no number.
        {"PingInterval", " 20000", ping, "20000"},
        {"PingInterval", "5000", ping, "10000"},
        {"PingInterval", "70000", ping, "62000"},
        {"PingInterval", "none", ping, "10000"},
        {"PingInterval", "99999999999", ping, "17000"},
        // PongLimit: the whole value must be a number.
        {"PongLimit", " 7 ", pongLimit, "7"},
        {"PongLimit", "2.5", pongLimit, "2"},
        {"PongLimit", "7x", pongLimit, "5"},
        {"PongLimit", "", pongLimit, "5"},
        {"PongLimit", "40000", pongLimit, "5"},
        // Booleans: True/False in any case, a number (0 is False), anything else keeps the setting.
        {"SoundMuted", "TRUE", [] { return b(G.SoundMuted); }, "true"},
        {"SoundMuted", "tRuE", [] { return b(G.SoundMuted); }, "true"},
        {"Autosave", "false", [] { return b(G.Autosave); }, "false"},
        {"Autosave", "0", [] { return b(G.Autosave); }, "false"},
        {"UseLog", "-1", [] { return b(G.UseLog); }, "true"},
        {"UseLog", " 2.5", [] { return b(G.UseLog); }, "true"},
        {"Autosave", "yes", [] { return b(G.Autosave); }, "true"},
        {"UseLog", "1x", [] { return b(G.UseLog); }, "false"},
        {"UseLog", "", [] { return b(G.UseLog); }, "false"},
        {"TabPlaySound(2)", "False", [] { return b(G.TabPlaySound[2]); }, "false"},
        {"showinpreview(6)", "False", [] { return b(G.ShowInPreview[6]); }, "false"},
        // Texts are taken unchanged.
        {"RealName", " a=b, \"c\" ", [] { return G.RealName; }, " a=b, \"c\" "},
        {"PlugInChar", "!", [] { return G.PlugInChar; }, "!"},
        {"Macro0", "zero", [] { return G.Macro[0]; }, "zero"},
        {"POPUPMACRO9", "nine", [] { return G.PopUpMacro[9]; }, "nine"},
        {"SixthChannelPw", "pw", [] { return G.SixthChannelPw; }, "pw"},
        {"UserMessage5", "m5", [] { return G.UserMessage5; }, "m5"},
        // Nicknames: blanks become "_", the base is the part before the first "@".
        {"NickName", "John Smith@home@x", [] { return G.NickName + "|" + G.NickNameBase; },
         "John_Smith@home@x|John_Smith"},
        {"NickName", "plain", [] { return G.NickNameBase; }, "plain"},
        {"NickName", "@lead", [] { return G.NickName + "|" + G.NickNameBase; }, "@lead|"},
        // Colours: fewer than 8 characters give the tab's default; 8 or more are kept unchanged.
        {"chatTextColor(3)", "1234567", [] { return G.ChatTextColor[3]; }, "00000000"},
        {"chatTextColor(3)", "00000255", [] { return G.ChatTextColor[3]; }, "00000255"},
        {"CHATTEXTCOLOR", "00065280", [] { return G.ChatTextColor[1]; }, "00065280"},
        {"BackColor", "12", [] { return G.ChatBackColor[1]; }, "16776960"},
        {"chatBackColor(6)", "abcdefghij", [] { return G.ChatBackColor[6]; }, "abcdefghij"},
        {"chatBackColor(2)", "", [] { return G.ChatBackColor[2]; }, "16776960"},
        // Not settings.
        {"Version", "9.99", [] { return G.ClientVersion; }, "5.01"},
        {"ShowInPreview(7)", "False", [] { return b(G.ShowInPreview[1]); }, "true"},
        {"chatTextColor(0)", "12345678", [] { return G.ChatTextColor[0]; }, ""},
    };
}

} // namespace

TEST_F(SettingsReadTest, ApplySettingConvertsByType)
{
    for (const ConversionCase& c : conversionCases()) {
        // A refused value is recognised by the default still being there, so no earlier case may
        // leave its own value behind.
        Reset_Globals();
        Apply_Setting(c.key, c.value);
        EXPECT_EQ(c.read(), c.expected) << c.key << "=" << c.value.toStdString();
    }
}

TEST_F(SettingsReadTest, NumbersLeftAsTheyWereWhenOutOfRange)
{
    // The value held is 4000 and not the default 3201, which tells "left as it was" apart from
    // "set back to the default".
    Apply_Setting("LocalPort", " 4000");
    Apply_Setting("LocalPort", " 70000");
    EXPECT_EQ(G.LocalPort, 4000);
    Apply_Setting("PingInterval", " 30000");
    Apply_Setting("PingInterval", " 1e999"); // no exponent: reads as 1, then held at 10000
    EXPECT_EQ(G.PingInterval, 10000);
    Apply_Setting("PongLimit", "9");
    Apply_Setting("PongLimit", "nine");
    EXPECT_EQ(G.PongLimit, 9);
    Apply_Setting("NickName", "first@x");
    // An empty nickname clears NickName but leaves the base from the previous one. This differs
    // from "@lead", where the part before the "@" is empty and the base becomes empty too.
    Apply_Setting("NickName", "");
    EXPECT_EQ(G.NickName, "");
    EXPECT_EQ(G.NickNameBase, "first");
}

// Window places are int16 settings too: a value outside -32768..32767, as an edited file may
// hold, leaves the place as it was, for every one of the eight keys.
TEST_F(SettingsReadTest, WindowPlacesOutsideSixteenBitsLeaveThePlaceAsItWas)
{
    // Neither the default of a window place nor a result that the cases below convert to, so
    // finding it again proves the field was not touched.
    constexpr int32_t AsItWas = 1234;
    // The range is checked after rounding, with halves going to the even neighbour. "-32768.5"
    // rounds to -32768 and is taken, "-32768.6" rounds to -32769 and is refused, and "32767.5"
    // rounds to 32768 and is refused. Text without a number counts as 0, which is in range and so
    // replaces the old place.
    const std::pair<QString, int32_t> cases[] = {{"-99999", AsItWas},
                                                 {"-32769", AsItWas},
                                                 {"-32768.6", AsItWas},
                                                 {"-32768.5", -32768},
                                                 {"-32768", -32768},
                                                 {" 32767", 32767},
                                                 {"32767.4", 32767},
                                                 {"32767.5", AsItWas},
                                                 {"32768", AsItWas},
                                                 {" 50000", AsItWas},
                                                 {"3000000000", AsItWas},
                                                 {" 41000.5", AsItWas},
                                                 {QString(400, '9'), AsItWas},
                                                 {" 900", 900},
                                                 {"-70", -70},
                                                 {"x", 0}};
    // Each entry pairs a key with a pointer to the member of G it sets, so one loop body serves
    // all the keys.
    for (const auto& [key, field] : kWindowPlaces) {
        for (const auto& [value, expected] : cases) {
            G.*field = AsItWas;
            Apply_Setting(key, value);
            EXPECT_EQ(G.*field, expected) << key << "=" << value.toStdString();
        }
    }
}

TEST_F(SettingsReadTest, ListsStopAtTheirLimits)
{
    QStringList lines;
    // Every list gets more lines than it has room for: 120 servers for 100 slots, 25 buddies for
    // 20 and 1200 aliases for 999. The surplus must be dropped without writing past the arrays.
    for (int i = 0; i < 120; ++i)
        lines << QString("ServerIP=10.0.0.%1").arg(i);
    // Buddies and aliases are numbered from 1 because reading fills them from slot 1, so the
    // number in the text equals the slot. Servers start at slot 0.
    for (int i = 1; i <= 25; ++i)
        lines << QString("Buddy=buddy%1").arg(i);
    for (int i = 1; i <= 1200; ++i)
        lines << QString("UserAlias=a%1 nick%1").arg(i);
    writeIni(lines);
    Read_Settings();

    EXPECT_EQ(G.ServerIPCount, 100);
    EXPECT_EQ(G.ServerIP[0], "10.0.0.0");
    EXPECT_EQ(G.ServerIP[99], "10.0.0.99");
    EXPECT_EQ(G.BuddyCount, 20);
    EXPECT_EQ(G.Buddy[0], "");
    EXPECT_EQ(G.Buddy[1], "buddy1");
    EXPECT_EQ(G.Buddy[20], "buddy20");
    EXPECT_EQ(G.UserAliasCount, 999);
    EXPECT_EQ(G.UserAlias[0], "");
    EXPECT_EQ(G.UserAlias[999], "a999 nick999");

    // Saving writes the 100 servers and goes on with every later section.
    const QString text = Settings_File_Text();
    // The line break in front of the key makes the count cover whole keys at the start of a line.
    EXPECT_EQ(text.count("\r\nServerIP="), 100);
    EXPECT_EQ(text.count("\r\nBuddy="), 20);
    EXPECT_EQ(text.count("\r\nUserAlias="), 999);
    EXPECT_TRUE(text.contains("ServerIP=10.0.0.99\r\nLastServer=0.0.0.0\r\n"));
    // The closing line of the file shows that full lists did not cut the writing short.
    EXPECT_TRUE(text.endsWith("Build=324\r\n"));
}

namespace {
// Lines of one rule in the order the file uses. The Sound line comes last and is what ends a rule,
// so leaving it out with withSound set to false keeps the slot open for the lines that follow.
QStringList ruleLines(const QString& name, bool withSound = true)
{
    QStringList l = {
        "PluginRule.RuleName=" + name,    "PluginRule.PluginName=verse", "PluginRule.PluginData=" + name,
        "PluginRule.AtConnect=True",      "PluginRule.AtInterval=True",  "PluginRule.Interval= 30",
        "PluginRule.NotBefore=08:00",     "PluginRule.NotAfter=22:00",   "PluginRule.Enabled=True",
        "PluginRule.FlashTrayIcon=False", "PluginRule.PlaySound=True"};
    if (withSound) l << "PluginRule.Sound=" + name + ".wav";
    return l;
}
} // namespace

TEST_F(SettingsReadTest, RulesFillSlotsFromZeroAndAnExtraRuleIsPassedOver)
{
    QStringList lines;
    // There are 21 slots, 0 to 20, so rule21 is the one too many. It must not overwrite rule20 in
    // the last slot.
    for (int i = 0; i < 22; ++i)
        lines << ruleLines(QString("rule%1").arg(i));
    writeIni(lines);
    Read_Settings();

    EXPECT_EQ(G.PluginRuleCount, 21);
    EXPECT_EQ(G.PluginRule[0].RuleName, "rule0");
    EXPECT_EQ(G.PluginRule[20].RuleName, "rule20");
    EXPECT_EQ(G.PluginRule[20].Sound, "rule20.wav");
    EXPECT_EQ(G.PluginRule[5].Interval, 30);
    // The file has no key for MinutesLeft; reading the interval starts the countdown at the same
    // 30.
    EXPECT_EQ(G.PluginRule[5].MinutesLeft, 30);
    EXPECT_TRUE(G.PluginRule[5].AtConnect);
    EXPECT_FALSE(G.PluginRule[5].FlashTrayIcon);
    EXPECT_EQ(G.PluginRule[5].NotAfter, "22:00");
    EXPECT_EQ(Settings_File_Text().count("PluginRule.RuleName="), 21);
}

TEST_F(SettingsReadTest, RuleWithoutSoundRunsOnIntoTheSameSlot)
{
    // With no Sound line, "first" is never closed, so the next RuleName and Enabled overwrite slot
    // 0. PluginData still says "first" because the second rule gives none. Its Sound line then
    // closes the slot, and "third" goes into slot 1, which makes two rules out of three names.
    QStringList lines = ruleLines("first", false);
    lines << "PluginRule.RuleName=second"
          << "PluginRule.Enabled=False"
          << "PluginRule.Sound=s.wav";
    lines << ruleLines("third");
    writeIni(lines);
    Read_Settings();

    EXPECT_EQ(G.PluginRuleCount, 2);
    EXPECT_EQ(G.PluginRule[0].RuleName, "second");
    EXPECT_EQ(G.PluginRule[0].PluginData, "first");
    EXPECT_FALSE(G.PluginRule[0].Enabled);
    EXPECT_EQ(G.PluginRule[0].Sound, "s.wav");
    EXPECT_EQ(G.PluginRule[1].RuleName, "third");
}

TEST_F(SettingsReadTest, OddLinesArePassedOver)
{
    // Written as raw bytes, since the line ends and the characters above 0x7F are themselves under
    // test. A line is split at its first "=", so RealName keeps the later "=" as part of its
    // value.
    QByteArray bytes = "LocalPort= 4100\r\n" // before any header
                       "[Sounds]\r\n"
                       "\r\n"
                       " ServerPort= 1\r\n"  // a line starting with a blank
                       "[ServerPort= 2]\r\n" // a header
                       "no equals sign here\r\n"
                       "NotAKey=whatever\r\n"
                       "Build=999\n" // LF alone ends a line too
                       "Version=0.1\n"
                       "RealName=a=b,c \"q\" \r\n" // trailing blank kept
                       "Phone1=\r\n"
                       "ServerPort= 3300\r\r\n" // stray CR: an empty line
                       "realname2=x\r\n"
                       "AdditionalInfo=caf\xe9 \x80\x81\r\n" // Windows-1252, every byte kept
                       "=novalue\r\n"
                       "StartChannel=Lobby"; // last line without a line end
    writeIniBytes(bytes);
    // Something must be there beforehand to show that "Phone1=" with nothing after it clears the
    // setting and is not passed over.
    G.Phone1 = "before";
    Read_Settings();

    EXPECT_EQ(G.LocalPort, 4100);
    EXPECT_EQ(G.ServerPort, 3300);
    EXPECT_EQ(G.RealName, "a=b,c \"q\" ");
    EXPECT_EQ(G.Phone1, "");
    // The Version line in the file is ignored, so the program's own version stays.
    EXPECT_EQ(G.ClientVersion, "5.01");
    // Byte 0x80 is the euro sign in Windows-1252. Byte 0x81 has no character there and is kept as
    // the code point of the same number, so that it can be written back.
    EXPECT_EQ(G.AdditionalInfo, QString::fromUtf8("caf\u00e9 \u20ac") + QChar(0x81));
    EXPECT_EQ(G.StartChannel, "Lobby");
}

TEST_F(SettingsReadTest, MissingFileLeavesTheDefaults)
{
    // Reading lays file values over what G already holds and does not reset it first, so without a
    // file even a value that is not a default stays.
    G.NickName = "kept";
    Read_Settings();
    EXPECT_EQ(G.NickName, "kept");
    EXPECT_EQ(G.LocalPort, 3201);
}

TEST_F(SettingsReadTest, EverySettingSurvivesASaveAndARestart)
{
    // A value of every kind, none of them the default.
    int k = 0;
    // The counter makes every text different, as in: host 1, "q"=x followed by a blank. Two keys
    // mixed up would therefore show, and the comma, quotes, equals sign and trailing blank must
    // all survive.
    auto t = [&k](const char* base) { return QString("%1 %2, \"q\"=x ").arg(base).arg(++k); };
    G.LocalPort = 4201;
    G.ServerIP[0] = "a.example";
    G.ServerIP[1] = "b.example";
    G.ServerIPCount = 2;
    G.LastServer = "b.example";
    // Negative numbers are written without the blank that stands before the others, so this covers
    // the second form.
    G.ServerPort = -4;
    G.LocalHost = t("host");
    G.NickName = "Nick_Name@x";
    G.RealName = t("real");
    G.Phone1 = t("p1");
    G.Phone2 = t("p2");
    G.AdditionalInfo = QString::fromUtf8("\u00e9\u20ac\u00ff end");
    G.StartChannel = "Lobby           ";
    G.StartChannelPswd = " secret ";
    for (int n = 1; n <= 6; ++n) {
        // Exactly eight characters, as "00000001" for tab 1. Anything shorter would be read back
        // as the default colour and break the comparison.
        G.ChatTextColor[n] = QString("0000000%1").arg(n);
        G.ChatBackColor[n] = QString("1000000%1").arg(n);
        // Different patterns for the two arrays: sound is on for tabs 1, 3 and 5, preview for 1,
        // 2, 4 and 5. Swapped keys or shifted indexes would change the text.
        G.TabPlaySound[n] = n % 2;
        G.ShowInPreview[n] = n % 3;
    }
    G.SplashScreen = false;
    G.WindowTop = 100;
    G.WindowLeft = 200;
    G.WindowHeight = 7000;
    // The largest value a window place can hold in the file; OnTopWindowLeft below takes the
    // smallest, -32768.
    G.WindowWidth = 32767;
    G.OnTopWindowTop = -15;
    G.OnTopWindowLeft = -32768;
    G.OnTopWindowHeight = 1200;
    G.OnTopWindowWidth = 6000;
    G.ShowInTaskbar = 2;
    G.PlaySound = 0;
    for (QString* s : {&G.ServerSound, &G.WhisperSound, &G.ChatSound, &G.PageSound, &G.BroadcastSound,
                       &G.NameSound, &G.FreezeSound, &G.ChkBroadcastSound, &G.TransferSound, &G.StickySound,
                       &G.AlertSound, &G.BuddySignonSound, &G.BuddySignoffSound, &G.QuestionSound})
        *s = t("C:\\sounds\\a.wav");
    // These flags are False by default and the next group True, so each is turned round. A flag
    // lost on the way would come back as its default and be noticed.
    for (bool* f : {&G.PlayServerSound,
                    &G.PlayWhisperSound,
                    &G.PlayChatSound,
                    &G.PlayPageSound,
                    &G.PlayBroadcastSound,
                    &G.PlayNameSound,
                    &G.PlayFreezeSound,
                    &G.PlayChkBroadcastSound,
                    &G.PlayTransferSound,
                    &G.PlayStickySound,
                    &G.PlayAlertSound,
                    &G.PlayBuddySignonSound,
                    &G.PlayBuddySignoffSound,
                    &G.PlayQuestionSound,
                    &G.SoundMuted,
                    &G.AutoConnect,
                    &G.NamePopup,
                    &G.WhisperPopup,
                    &G.PrivatePopup,
                    &G.SmileyOnActiveOnly,
                    &G.ShowPreviewWindow,
                    &G.EchoOnWhisper,
                    &G.EchoOnName,
                    &G.AutoCheck,
                    &G.UdpTimeoutFlag,
                    &G.CloseMessageWindow,
                    &G.DisableExit,
                    &G.ForceTabChat,
                    &G.ForceTabWhisper,
                    &G.ForceTabMessage,
                    &G.ForceTabName,
                    &G.ResetSocket,
                    &G.RememberChannels,
                    &G.UseLog,
                    &G.ShowErrors})
        *f = true;
    for (bool* f : {&G.Autosave, &G.MessagePopup, &G.ServerPopup, &G.ServerNothing, &G.PingServer,
                    &G.UseToolbar, &G.MacroOverlay, &G.PopupMacroAutosend, &G.UseArrows, &G.LaunchLinks,
                    &G.SendPongs, &G.UseEmoticons, &G.TabMessageLight, &G.PreviewFollowsTab})
        *f = false;
    // Must lie between 10000 and 62000, or reading would clamp it and the second text would
    // differ. It also lies above 32767, the limit of the int16 settings.
    G.PingInterval = 45000;
    G.PongLimit = 12;
    for (int n = 0; n <= 9; ++n) {
        G.Macro[n] = t("macro");
        G.PopUpMacro[n] = t("popup");
    }
    for (QString* s : {&G.SecondaryChannel, &G.SecondaryChannelPw, &G.TertiaryChannel, &G.TertiaryChannelPw,
                       &G.FourthChannel, &G.FourthChannelPw, &G.FifthChannel, &G.FifthChannelPw,
                       &G.SixthChannel, &G.SixthChannelPw, &G.UserMessage1, &G.UserMessage2, &G.UserMessage3,
                       &G.UserMessage4, &G.UserMessage5, &G.LastPluginText})
        *s = t("text");
    // Slots are used from 1 without gaps, which is how reading fills them again.
    G.UserAlias[1] = "al alice";
    G.UserAlias[2] = "bo bob";
    G.UserAliasCount = 2;
    G.Buddy[1] = "alice";
    G.Buddy[2] = "bob";
    G.BuddyCount = 2;
    G.PlugInChar = "#";
    // Members are set by position, so a change in their order in the struct changes what these
    // values mean. The seventh value, MinutesLeft, is 2 here and is not saved.
    G.PluginRule[0] = {"r0",    "stock", "IBM, MSFT", true, false, 15,     2,
                       "08:00", "17:30", true,        true, false, "a.wav"};
    G.PluginRule[1] = {"r1", "weather", "12345", false, true, -1, 9, "", "", false, false, true, ""};

    // Taken before saving, while G still holds the values set above, to be compared with the text
    // made after reading.
    const QString written = Settings_File_Text();
    ASSERT_TRUE(Save_Settings());
    // Back to the defaults, so that a value found afterwards can have come from the file alone.
    Reset_Globals();
    // Read_Settings and not Initialize_Globals, because a full start turns SendPongs on again and
    // the saved False would be lost.
    Read_Settings();

    // Written again from what was read, the file comes out the same: every stored value came back.
    EXPECT_EQ(Settings_File_Text(), written);
    // The base is not in the file; it is worked out again from the nickname when that is read. The
    // list counts below are likewise rebuilt by counting lines.
    EXPECT_EQ(G.NickNameBase, "Nick_Name");
    EXPECT_EQ(G.ServerIPCount, 2);
    EXPECT_EQ(G.BuddyCount, 2);
    EXPECT_EQ(G.UserAliasCount, 2);
    // The 2 set before saving is gone and the countdown starts at the interval of 15. The second
    // rule goes from 9 to -1 in the same way, so a negative interval is carried over unchanged.
    EXPECT_EQ(G.PluginRule[0].MinutesLeft, 15);
    EXPECT_EQ(G.PluginRule[1].MinutesLeft, -1);
    EXPECT_EQ(G.StartChannelPswd, " secret ");
    EXPECT_EQ(G.AdditionalInfo, QString::fromUtf8("\u00e9\u20ac\u00ff end"));
}
