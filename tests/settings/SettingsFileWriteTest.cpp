// Client.INI as written: layout, atomic replacement, mode, line breaks in values, window places.

#include "SettingsTestSupport.h"
#include "support/FileSizeLimit.h"

#include <sys/stat.h>

namespace {

// The whole file for the defaults, as another reader of it expects it byte for byte.
const char* const kDefaultFile = R"( 
[Client Info]
LocalPort= 3201
LastServer=0.0.0.0
ServerPort= 3200
LocalHost=
NickName=
RealName=
Phone1=
Phone2=
AdditionalInfo=
StartChannel=Public
StartChannelPswd=
chatTextColor(1)=00000000
chatTextColor(2)=00000000
chatTextColor(3)=00000000
chatTextColor(4)=00000000
chatTextColor(5)=00000000
chatTextColor(6)=00000000
chatBackColor(1)=16776960
chatBackColor(2)=16776960
chatBackColor(3)=16776960
chatBackColor(4)=16776960
chatBackColor(5)=16776960
chatBackColor(6)=16776960
 
[Window Settings]
SplashScreen=True
WindowTop= 0
WindowLeft= 0
WindowHeight= 0
WindowWidth= 0
OnTopWindowTop= 0
onTopWindowLeft= 0
onTopWindowHeight= 1095
onTopWindowWidth= 5835
ShowInTaskbar= 1

[Sounds]
PlaySound= 1
ServerSound=
WhisperSound=
ChatSound=
PageSound=
BroadcastSound=
NameSound=
FreezeSound=
ChkBroadcastSound=
TransferSound=
StickySound=
AlertSound=
BuddySignonSound=
BuddySignoffSound=
QuestionSound=
 
[Sound Options]
PlayServerSound=False
PlayWhisperSound=False
PlayChatSound=False
PlayPageSound=False
PlayBroadcastSound=False
PlayNameSound=False
PlayFreezeSound=False
PlayChkBroadcastSound=False
PlayTransferSound=False
PlayStickySound=False
PlayAlertSound=False
PlayBuddySignonSound=False
PlayBuddySignoffSound=False
PlayQuestionSound=False
SoundMuted=False
TabPlaySound(1)=True
TabPlaySound(2)=True
TabPlaySound(3)=True
TabPlaySound(4)=True
TabPlaySound(5)=True
TabPlaySound(6)=True
 
[Program Options]
Autosave=True
AutoConnect=False
MessagePopup=True
ServerPopup=True
NamePopup=False
WhisperPopup=False
PrivatePopup=False
ServerNothing=True
SmileyOnActiveOnly=False
PingServer=True
PingInterval= 17000
ShowPreviewWindow=False
EchoOnWhisper=False
EchoOnName=False
AutoCheck=False
UdpTimeoutFlag=False
UseToolbar=True
MacroOverlay=True
CloseMessageWindow=False
PopupMacroAutosend=True
UseArrows=True
LaunchLinks=True
SendPongs=True
PongLimit=5
UseEmoticons=True
DisableExit=False
ForceTabChat=False
ForceTabWhisper=False
ForceTabMessage=False
ForceTabName=False
TabMessageLight=True
ResetSocket=False
 
[User Macros]
Macro1=
Macro2=
Macro3=
Macro4=
Macro5=
Macro6=
Macro7=
Macro8=
Macro9=
Macro0=
 
[PopUp Macros]
PopUpMacro0=
PopUpMacro1=
PopUpMacro2=
PopUpMacro3=
PopUpMacro4=
PopUpMacro5=
PopUpMacro6=
PopUpMacro7=
PopUpMacro8=
PopUpMacro9=
 
[Multichannel Options]
SecondaryChannel=
SecondaryChannelPw=
TertiaryChannel=
TertiaryChannelPw=
FourthChannel=
FourthChannelPw=
FifthChannel=
FifthChannelPw=
SixthChannel=
SixthChannelPw=
RememberChannels=False
PreviewFollowsTab=True
ShowInPreview(1)=True
ShowInPreview(2)=True
ShowInPreview(3)=True
ShowInPreview(4)=True
ShowInPreview(5)=True
ShowInPreview(6)=True
 
[Advanced Options]
UseLog=False
ShowErrors=False
 
[User Aliases]
 
[Messages]
UserMessage1=
UserMessage2=
UserMessage3=
UserMessage4=
UserMessage5=
 
[Buddies]
 
[Plugins]
PlugInChar=\
LastPluginText=
 
[Version Information]
Version=5.01
Build=324
)";

QByteArray crlf(const char* text)
{
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}

class SettingsWriteTest : public SettingsTest
{
};

unsigned modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST_F(SettingsWriteTest, DefaultsGiveTheExactLayout)
{
    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(iniBytes(), crlf(kDefaultFile));
}

TEST_F(SettingsWriteTest, NumbersListsAndRulesAreWrittenInPlace)
{
    G.LocalPort = -5;
    G.ServerIP[0] = "10.0.0.1";
    G.ServerIP[1] = "   "; // all blanks: left out
    G.ServerIP[2] = "10.0.0.3";
    G.ServerIP[3] = "10.0.0.4"; // past ServerIPCount + 1: not looked at
    G.ServerIPCount = 2;
    G.PongLimit = -3;
    G.UserAlias[0] = "zero z"; // slot 0 is looked at too
    G.UserAlias[1] = "";
    G.UserAlias[2] = "al alice";
    G.UserAliasCount = 2;
    G.Buddy[5] = "bob";  // every buddy slot is looked at, whatever the count says
    G.Buddy[20] = "   "; // not empty: written
    G.PluginRule[3] = {"  ", "x", "", true, true, 1, 1, "", "", true, true, true, ""}; // free slot
    G.PluginRule[7] = {"Daily", "verse", "today", true,  false, 15,     3,
                       "08:00", "",      true,    false, true,  "a.wav"};

    const QString text = Settings_File_Text();
    EXPECT_TRUE(text.contains("\r\nLocalPort=-5\r\nServerIP=10.0.0.1\r\nServerIP=10.0.0.3\r\nLastServer="));
    EXPECT_TRUE(text.contains("\r\nPongLimit=-3\r\n"));
    EXPECT_TRUE(text.contains("[User Aliases]\r\nUserAlias=zero z\r\nUserAlias=al alice\r\n \r\n[Messages]"));
    EXPECT_TRUE(text.contains("[Buddies]\r\nBuddy=bob\r\nBuddy=   \r\n \r\n[Plugins]"));
    EXPECT_TRUE(text.contains("LastPluginText=\r\n"
                              "PluginRule.RuleName=Daily\r\n"
                              "PluginRule.PluginName=verse\r\n"
                              "PluginRule.PluginData=today\r\n"
                              "PluginRule.AtConnect=True\r\n"
                              "PluginRule.AtInterval=False\r\n"
                              "PluginRule.Interval= 15\r\n"
                              "PluginRule.NotBefore=08:00\r\n"
                              "PluginRule.NotAfter=\r\n"
                              "PluginRule.Enabled=True\r\n"
                              "PluginRule.FlashTrayIcon=False\r\n"
                              "PluginRule.PlaySound=True\r\n"
                              "PluginRule.Sound=a.wav\r\n"
                              " \r\n[Version Information]"));
    EXPECT_EQ(text.count("PluginRule.RuleName="), 1);
}

TEST_F(SettingsWriteTest, CountersPastTheArraysStopAtTheLastSlot)
{
    G.ServerIPCount = 32000;
    G.ServerIP[99] = "last.server";
    G.UserAliasCount = 32000;
    G.UserAlias[999] = "last alias";
    const QString text = Settings_File_Text();
    EXPECT_TRUE(text.contains("ServerIP=last.server\r\n"));
    EXPECT_TRUE(text.contains("UserAlias=last alias\r\n"));
    EXPECT_TRUE(text.endsWith("Build=324\r\n"));
}

TEST_F(SettingsWriteTest, LineBreaksInsideAValueBecomeBlanks)
{
    G.RealName = "one\r\ntwo\nthree\rfour";
    G.Phone1 = "555";
    G.Macro[3] = "\n";
    ASSERT_TRUE(Save_Settings());
    const QString text = Ansi::decode(iniBytes());
    EXPECT_TRUE(text.contains("\r\nRealName=one two three four\r\nPhone1=555\r\n"));
    EXPECT_TRUE(text.contains("\r\nMacro3= \r\n"));

    Reset_Globals();
    Read_Settings();
    EXPECT_EQ(G.RealName, "one two three four");
    EXPECT_EQ(G.Phone1, "555");
}

TEST_F(SettingsWriteTest, FileIsOwnerOnlyEvenOverAnOpenOne)
{
    writeIni({"NickName=old"});
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::ReadOther));
    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(modeOf(iniPath()), 0600);

    QFile::remove(iniPath());
    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(modeOf(iniPath()), 0600);
}

TEST_F(SettingsWriteTest, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    writeIni({"NickName=old", "ServerPort= 4000"});
    const QByteArray before = iniBytes();
    G.NickName = "new";

    script().expectMsgBox("").title("Zolvane Trevik Chat Client");

    // A file-size limit below the file's size makes the write fail.
    bool saved = true;
    {
        const FileSizeLimit limit(512);
        ASSERT_TRUE(limit.held());
        saved = Save_Settings();
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(QDir(scratch()).entryList(QDir::Files | QDir::Hidden), QStringList{"Client.INI"});
    ASSERT_NE(script().last(), nullptr);
    EXPECT_EQ(script().last()->style, Mb::OKOnly); // an OK button, no icon
    EXPECT_FALSE(script().last()->text.isEmpty());
}

TEST_F(SettingsWriteTest, MissingFolderFailsWithABox)
{
    Set_App_Path_For_Test(scratch() + "/no/such/folder");
    script().expectMsgBox("").title("Zolvane Trevik Chat Client");
    EXPECT_FALSE(Save_Settings());
}

TEST_F(SettingsWriteTest, WindowPlacesComeFromTheHookWhenSet)
{
    G.WindowTop = 120;
    G.OnTopWindowLeft = 4000;
    ASSERT_TRUE(Save_Settings()); // no hook yet (the splash screen at start-up): places as held
    QString text = Ansi::decode(iniBytes());
    EXPECT_TRUE(text.contains("\r\nWindowTop= 120\r\n"));
    EXPECT_TRUE(text.contains("\r\nonTopWindowLeft= 4000\r\n"));

    int calls = 0;
    Capture_Window_Places = [&] {
        ++calls;
        G.WindowTop = 345;
        G.OnTopWindowWidth = 7000;
    };
    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(calls, 1);
    text = Ansi::decode(iniBytes());
    EXPECT_TRUE(text.contains("\r\nWindowTop= 345\r\n"));
    EXPECT_TRUE(text.contains("\r\nonTopWindowWidth= 7000\r\n"));
}

// The file holds window places in 16 bits, as the other int16 settings: one read out of range
// is not written back, and a window standing beyond 16 bits of twips (on a second screen)
// leaves its setting as it was, in the file and in the settings.
TEST_F(SettingsWriteTest, WindowPlacesAreWrittenInSixteenBits)
{
    writeIni({"OnTopWindowTop=-99999", "onTopWindowLeft= 40000", "WindowWidth=32768", "WindowHeight=-32769"});
    Read_Settings();
    ASSERT_TRUE(Save_Settings());
    QString text = Ansi::decode(iniBytes());
    for (const char* line : {"OnTopWindowTop= 0", "onTopWindowLeft= 0", "WindowWidth= 0", "WindowHeight= 0"})
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n%1\r\n").arg(QLatin1String(line)))) << line;

    constexpr int32_t AsItWas = 1234;
    const std::pair<int32_t, int32_t> cases[] = {{-32768, -32768},  {32767, 32767},   {0, 0},
                                                 {-32769, AsItWas}, {32768, AsItWas}, {-99999, AsItWas},
                                                 {70000, AsItWas}};
    for (const auto& [key, field] : kWindowPlaces) {
        for (const auto& [captured, expected] : cases) {
            Reset_Globals();
            G.*field = AsItWas;
            Capture_Window_Places = [field, captured] { G.*field = captured; };
            ASSERT_TRUE(Save_Settings());
            const QString number =
                expected < 0 ? QString::number(expected) : u' ' + QString::number(expected);
            text = Ansi::decode(iniBytes());
            EXPECT_TRUE(text.contains(QStringLiteral("\r\n%1=%2\r\n").arg(QLatin1String(key), number)))
                << key << " from " << captured;
            EXPECT_EQ(G.*field, expected) << key << " from " << captured;
        }
    }
}
