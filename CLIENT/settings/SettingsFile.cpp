/*
 * Reads Client.INI into the shared settings object and writes it back. Reading splits the text
 * into key=value lines and looks each key up in a table of setters, which convert the value and
 * leave the present setting alone when they cannot use it. Writing asks the windows for their
 * places, builds the whole text in memory and then replaces the old file in one step. The two
 * halves have to agree: a key written here comes back only if the table holds it in upper case,
 * and the lines of a plug-in rule depend on their order.
 */
#include "settings/SettingsFile.h"

#include "platform/Ansi.h"
#include "platform/AppPath.h"
#include "platform/FileWrite.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

// Set by whoever knows the windows; each save calls it to have their present places put into G.
// While it is empty, a save writes the places G already holds.
std::function<void()> Capture_Window_Places;

namespace {

const QString& kProgramTitle = App_Title;

// ---- Conversions ----

// Round to the nearest whole number, a half going to the even neighbour.
double roundHalfEven(double x)
{
    // 2.5 gives 2 and 3.5 gives 4. Negative halves follow the same rule: -2.5 has the floor -3,
    // which is odd, so the result is -2.
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff > 0.5) return lower + 1;
    if (diff < 0.5) return lower;
    // Infinity also ends up here, because its difference is not a number and fails both tests
    // above. It comes out as infinity, which toWhole() then refuses.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Blank and tab only; a no-break space or any other Unicode space counts as text.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Reads a decimal number (sign, digits, point, fraction) starting at pos; returns
// the position after it, or pos when there is none.
qsizetype scanNumber(const QString& s, qsizetype pos, double& out)
{
    // Checks the end of the string as well, so the loops below need no bound of their own. Only
    // ASCII digits count: QChar's own test would let other scripts' digits through.
    auto isDigit = [&s](qsizetype k) { return k < s.size() && s[k] >= u'0' && s[k] <= u'9'; };
    qsizetype i = pos;
    QByteArray text;
    bool negative = false;
    // The sign is kept apart from the digits, so that the replacement value for an unreadable
    // number gets it too.
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = (s[i++] == u'-');
    int digits = 0;
    bool wholePartNonZero = false;
    while (isDigit(i)) {
        // Tells the two failures below apart: a number with a digit other than 0 before the point
        // is too large, one such as 0.000...1 is too small.
        wholePartNonZero = wholePartNonZero || s[i] != u'0';
        text += char(s[i++].unicode());
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        text += '.';
        ++i;
        while (isDigit(i))
            text += char(s[i++].unicode()), ++digits;
    }
    // Digits on either side of the point count, so ".5" is a number. A lone sign or point is not:
    // the position goes back to where it began and out stays untouched.
    if (digits == 0) return pos;
    // Not strtod: it follows LC_NUMERIC, which the application sets from the environment.
    bool ok = false;
    double n = text.toDouble(&ok);
    if (!ok) // too many digits: beyond every range, or too small to be told from 0
        n = wholePartNonZero ? std::numeric_limits<double>::infinity() : 0.0;
    out = negative ? -n : n;
    return i;
}

// The number at the start of the value, blanks before it skipped; 0 when there is none.
double leadingNumber(const QString& value)
{
    // Whatever follows the number is ignored: "3200 main" gives 3200. scanNumber() leaves n alone
    // when it finds nothing, so "abc" and an empty value give the 0 set here.
    qsizetype i = 0;
    while (i < value.size() && isBlank(value[i]))
        ++i;
    double n = 0;
    scanNumber(value, i, n);
    return n;
}

// The value when it is wholly a number, blanks around it allowed.
std::optional<double> wholeNumber(const QString& value)
{
    // Stricter than leadingNumber(): " 5 " gives 5, but "5x", an empty value and one of blanks
    // alone give nothing. A fraction is allowed; rounding is left to toWhole().
    qsizetype i = 0;
    while (i < value.size() && isBlank(value[i]))
        ++i;
    double n = 0;
    const qsizetype end = scanNumber(value, i, n);
    if (end == i) return std::nullopt;
    qsizetype j = end;
    while (j < value.size() && isBlank(value[j]))
        ++j;
    if (j != value.size()) return std::nullopt;
    return n;
}

template <class Int> std::optional<Int> toWhole(double n)
{
    const double r = roundHalfEven(n);
    // Written as a negated "inside the range", so that a value that is not a number is refused
    // too. The check has to come before the cast, which is undefined for a double outside Int's
    // range.
    if (!(r >= std::numeric_limits<Int>::min() && r <= std::numeric_limits<Int>::max())) return std::nullopt;
    return static_cast<Int>(r);
}

QString trimBlanks(const QString& s)
{
    // The second loop stops at from, so a text of blanks alone gives an empty string.
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

// Accepts True and False in any case, or a number, of which everything but 0 is true: "-1" sets
// the flag and "0" clears it. Any other text, an empty value included, leaves the flag as it was,
// which at start-up means its default.
void setBool(bool& target, const QString& value)
{
    const QString v = trimBlanks(value);
    if (v.compare(u"True", Qt::CaseInsensitive) == 0)
        target = true;
    else if (v.compare(u"False", Qt::CaseInsensitive) == 0)
        target = false;
    else if (const auto n = wholeNumber(value))
        target = (*n != 0);
}

// The leading number into target when it fits Int, the width the file gives the setting.
template <class Int, class Field> void setNumber(Field& target, const QString& value)
{
    // A value without a number counts as 0 and is stored, but one out of range changes nothing:
    // for 16 bits "abc" sets 0 and "40000" keeps the old setting. The field may be wider than Int,
    // as the window places are.
    if (const auto n = toWhole<Int>(leadingNumber(value))) target = *n;
}

// Keys are ASCII; only ASCII letters are upper-cased, so no other character can turn into one.
QString asciiUpper(const QString& s)
{
    // Works on a copy. In ASCII a small letter lies 32 above its capital: 97 for "a", 65 for "A".
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return out;
}

// Stores the name with its blanks turned into underscores, and the part before the first "@" as
// the base name: "Blue Fox@2" gives "Blue_Fox@2" and the base "Blue_Fox".
void setNickName(const QString& value)
{
    G.NickName = value;
    G.NickName.replace(u' ', u'_');
    // An empty name, or one with nothing before the "@", would make an empty base, so the previous
    // base stays.
    if (G.NickName.isEmpty() || G.NickName.startsWith(u'@')) return;
    const qsizetype at = G.NickName.indexOf(u'@');
    G.NickNameBase = at < 0 ? G.NickName : G.NickName.left(at);
}

// A rule field of the slot being read; passed over once every slot is filled.
PluginRuleInfo* currentRule()
{
    // While the file is read, the count is also the index of the slot being filled. With 21 slots
    // it runs from 0 to 20; at 21 the result is null and the fields of further rules are dropped.
    if (G.PluginRuleCount < 0 || G.PluginRuleCount >= static_cast<int>(G.PluginRule.size())) return nullptr;
    return &G.PluginRule[G.PluginRuleCount];
}

using Setter = std::function<void(const QString&)>;

// Builds the table from key to setter. Keys must be in upper case here, because Apply_Setting()
// upper-cases a key before it looks it up; one with a small letter would not be found.
QHash<QString, Setter> buildSetters()
{
    // The helpers below hold t by reference and are used only while this function runs. The
    // setters they insert outlive it, so those capture just the member pointer, by value, and
    // reach G when they are called.
    QHash<QString, Setter> t;
    auto text = [&](const char* key, QString Globals::*m) {
        t.insert(QString::fromLatin1(key), [m](const QString& v) { G.*m = v; });
    };
    auto boolean = [&](const char* key, bool Globals::*m) {
        t.insert(QString::fromLatin1(key), [m](const QString& v) { setBool(G.*m, v); });
    };
    // Reads in 16 bits whatever the field's own width: a 32-bit window place given as 40000 in the
    // file is refused just like a port of 40000.
    auto int16 = [&]<class Field>(const char* key, Field Globals::*m) {
        t.insert(QString::fromLatin1(key), [m](const QString& v) { setNumber<int16_t>(G.*m, v); });
    };
    auto ruleText = [&](const char* key, QString PluginRuleInfo::*m) {
        t.insert(QString::fromLatin1(key), [m](const QString& v) {
            if (PluginRuleInfo* r = currentRule()) r->*m = v;
        });
    };
    // The flag follows setBool(), so a text it does not know leaves the slot's flag as it was.
    auto ruleBool = [&](const char* key, bool PluginRuleInfo::*m) {
        t.insert(QString::fromLatin1(key), [m](const QString& v) {
            if (PluginRuleInfo* r = currentRule()) setBool(r->*m, v);
        });
    };

    // [Client Info]
    int16("LOCALPORT", &Globals::LocalPort);
    // The key may come many times, each line taking the next slot from 0 on. Once all 100 slots
    // are used, further lines are ignored.
    t.insert("SERVERIP", [](const QString& v) {
        if (G.ServerIPCount < 0 || G.ServerIPCount >= static_cast<int>(G.ServerIP.size())) return;
        G.ServerIP[G.ServerIPCount++] = v;
    });
    text("LASTSERVER", &Globals::LastServer);
    int16("SERVERPORT", &Globals::ServerPort);
    text("LOCALHOST", &Globals::LocalHost);
    // Not a plain text setter: the base name has to be derived along with the name.
    t.insert("NICKNAME", setNickName);
    text("REALNAME", &Globals::RealName);
    text("PHONE1", &Globals::Phone1);
    text("PHONE2", &Globals::Phone2);
    text("ADDITIONALINFO", &Globals::AdditionalInfo);
    text("STARTCHANNEL", &Globals::StartChannel);
    text("STARTCHANNELPSWD", &Globals::StartChannelPswd);
    // A colour is 8 characters of text. A shorter value falls back to the tab's default, and a
    // longer one is kept as it is; whether the characters are digits is not checked.
    auto textColour = [](int n) {
        return [n](const QString& v) { G.ChatTextColor[n] = v.size() < 8 ? QStringLiteral("00000000") : v; };
    };
    auto backColour = [](int n) {
        return [n](const QString& v) { G.ChatBackColor[n] = v.size() < 8 ? QStringLiteral("16776960") : v; };
    };
    // The tab number is part of the key, so "CHATTEXTCOLOR(3)" is an entry of its own and a number
    // outside 1 to 6 simply matches nothing.
    for (int n = 1; n <= Globals::kTabs; ++n) {
        t.insert(QStringLiteral("CHATTEXTCOLOR(%1)").arg(n), textColour(n));
        t.insert(QStringLiteral("CHATBACKCOLOR(%1)").arg(n), backColour(n));
    }
    // Keys without a tab number set tab 1. They are only read; a save writes the numbered keys. As
    // both forms set the same slot, the later line in the file wins.
    t.insert("CHATTEXTCOLOR", textColour(1));
    t.insert("BACKCOLOR", backColour(1));

    // [Window Settings]
    boolean("SPLASHSCREEN", &Globals::SplashScreen);
    // These fields have 32 bits, but the file's range is 16 bits; captureWindowPlaces() holds a
    // save to the same range.
    int16("WINDOWTOP", &Globals::WindowTop);
    int16("WINDOWLEFT", &Globals::WindowLeft);
    int16("WINDOWHEIGHT", &Globals::WindowHeight);
    int16("WINDOWWIDTH", &Globals::WindowWidth);
    int16("ONTOPWINDOWTOP", &Globals::OnTopWindowTop);
    int16("ONTOPWINDOWLEFT", &Globals::OnTopWindowLeft);
    int16("ONTOPWINDOWHEIGHT", &Globals::OnTopWindowHeight);
    int16("ONTOPWINDOWWIDTH", &Globals::OnTopWindowWidth);
    int16("SHOWINTASKBAR", &Globals::ShowInTaskbar);

    // [Sounds]
    int16("PLAYSOUND", &Globals::PlaySound);
    text("SERVERSOUND", &Globals::ServerSound);
    text("WHISPERSOUND", &Globals::WhisperSound);
    text("CHATSOUND", &Globals::ChatSound);
    text("PAGESOUND", &Globals::PageSound);
    text("BROADCASTSOUND", &Globals::BroadcastSound);
    text("NAMESOUND", &Globals::NameSound);
    text("FREEZESOUND", &Globals::FreezeSound);
    text("CHKBROADCASTSOUND", &Globals::ChkBroadcastSound);
    text("TRANSFERSOUND", &Globals::TransferSound);
    text("STICKYSOUND", &Globals::StickySound);
    text("ALERTSOUND", &Globals::AlertSound);
    text("BUDDYSIGNONSOUND", &Globals::BuddySignonSound);
    text("BUDDYSIGNOFFSOUND", &Globals::BuddySignoffSound);
    text("QUESTIONSOUND", &Globals::QuestionSound);

    // [Sound Options]
    boolean("PLAYSERVERSOUND", &Globals::PlayServerSound);
    boolean("PLAYWHISPERSOUND", &Globals::PlayWhisperSound);
    boolean("PLAYCHATSOUND", &Globals::PlayChatSound);
    boolean("PLAYPAGESOUND", &Globals::PlayPageSound);
    boolean("PLAYBROADCASTSOUND", &Globals::PlayBroadcastSound);
    boolean("PLAYNAMESOUND", &Globals::PlayNameSound);
    boolean("PLAYFREEZESOUND", &Globals::PlayFreezeSound);
    boolean("PLAYCHKBROADCASTSOUND", &Globals::PlayChkBroadcastSound);
    boolean("PLAYTRANSFERSOUND", &Globals::PlayTransferSound);
    boolean("PLAYSTICKYSOUND", &Globals::PlayStickySound);
    boolean("PLAYALERTSOUND", &Globals::PlayAlertSound);
    boolean("PLAYBUDDYSIGNONSOUND", &Globals::PlayBuddySignonSound);
    boolean("PLAYBUDDYSIGNOFFSOUND", &Globals::PlayBuddySignoffSound);
    boolean("PLAYQUESTIONSOUND", &Globals::PlayQuestionSound);
    boolean("SOUNDMUTED", &Globals::SoundMuted);
    // The number is captured by value, because the setter runs long after the loop has ended.
    for (int n = 1; n <= Globals::kTabs; ++n) {
        t.insert(QStringLiteral("TABPLAYSOUND(%1)").arg(n),
                 [n](const QString& v) { setBool(G.TabPlaySound[n], v); });
        t.insert(QStringLiteral("SHOWINPREVIEW(%1)").arg(n),
                 [n](const QString& v) { setBool(G.ShowInPreview[n], v); });
    }

    // [Program Options]
    boolean("AUTOSAVE", &Globals::Autosave);
    boolean("AUTOCONNECT", &Globals::AutoConnect);
    boolean("MESSAGEPOPUP", &Globals::MessagePopup);
    boolean("SERVERPOPUP", &Globals::ServerPopup);
    boolean("NAMEPOPUP", &Globals::NamePopup);
    boolean("WHISPERPOPUP", &Globals::WhisperPopup);
    boolean("PRIVATEPOPUP", &Globals::PrivatePopup);
    boolean("SERVERNOTHING", &Globals::ServerNothing);
    boolean("SMILEYONACTIVEONLY", &Globals::SmileyOnActiveOnly);
    boolean("PINGSERVER", &Globals::PingServer);
    // Needs 32 bits, since the upper limit of 62000 is beyond 16. The clamp follows whatever was
    // read: "5000" becomes 10000, and so does a text without a number, which reads as 0.
    t.insert("PINGINTERVAL", [](const QString& v) {
        setNumber<int32_t>(G.PingInterval, v);
        G.PingInterval = std::clamp<int32_t>(G.PingInterval, 10000, 62000);
    });
    boolean("SHOWPREVIEWWINDOW", &Globals::ShowPreviewWindow);
    boolean("ECHOONWHISPER", &Globals::EchoOnWhisper);
    boolean("ECHOONNAME", &Globals::EchoOnName);
    boolean("AUTOCHECK", &Globals::AutoCheck);
    boolean("UDPTIMEOUTFLAG", &Globals::UdpTimeoutFlag);
    boolean("USETOOLBAR", &Globals::UseToolbar);
    boolean("MACROOVERLAY", &Globals::MacroOverlay);
    boolean("CLOSEMESSAGEWINDOW", &Globals::CloseMessageWindow);
    boolean("POPUPMACROAUTOSEND", &Globals::PopupMacroAutosend);
    boolean("USEARROWS", &Globals::UseArrows);
    boolean("LAUNCHLINKS", &Globals::LaunchLinks);
    boolean("SENDPONGS", &Globals::SendPongs);
    // Takes the value only when all of it is a number: "5 times" or an empty value keeps the
    // present limit, where setNumber() would store 5 or 0.
    t.insert("PONGLIMIT", [](const QString& v) {
        if (const auto n = wholeNumber(v))
            if (const auto w = toWhole<int16_t>(*n)) G.PongLimit = *w;
    });
    boolean("USEEMOTICONS", &Globals::UseEmoticons);
    boolean("DISABLEEXIT", &Globals::DisableExit);
    boolean("FORCETABCHAT", &Globals::ForceTabChat);
    boolean("FORCETABWHISPER", &Globals::ForceTabWhisper);
    boolean("FORCETABMESSAGE", &Globals::ForceTabMessage);
    boolean("FORCETABNAME", &Globals::ForceTabName);
    boolean("TABMESSAGELIGHT", &Globals::TabMessageLight);
    boolean("RESETSOCKET", &Globals::ResetSocket);

    // [User Macros], [PopUp Macros]
    for (int n = 0; n <= 9; ++n) {
        t.insert(QStringLiteral("MACRO%1").arg(n), [n](const QString& v) { G.Macro[n] = v; });
        t.insert(QStringLiteral("POPUPMACRO%1").arg(n), [n](const QString& v) { G.PopUpMacro[n] = v; });
    }

    // [Multichannel Options]
    text("SECONDARYCHANNEL", &Globals::SecondaryChannel);
    text("SECONDARYCHANNELPW", &Globals::SecondaryChannelPw);
    text("TERTIARYCHANNEL", &Globals::TertiaryChannel);
    text("TERTIARYCHANNELPW", &Globals::TertiaryChannelPw);
    text("FOURTHCHANNEL", &Globals::FourthChannel);
    text("FOURTHCHANNELPW", &Globals::FourthChannelPw);
    text("FIFTHCHANNEL", &Globals::FifthChannel);
    text("FIFTHCHANNELPW", &Globals::FifthChannelPw);
    text("SIXTHCHANNEL", &Globals::SixthChannel);
    text("SIXTHCHANNELPW", &Globals::SixthChannelPw);
    boolean("REMEMBERCHANNELS", &Globals::RememberChannels);
    boolean("PREVIEWFOLLOWSTAB", &Globals::PreviewFollowsTab);

    // [Advanced Options]
    boolean("USELOG", &Globals::UseLog);
    boolean("SHOWERRORS", &Globals::ShowErrors);

    // [User Aliases], [Messages], [Buddies]
    t.insert("USERALIAS", [](const QString& v) {
        // The count goes up before the store, so slot 0 stays empty and the last slot is 999. That
        // is why the limit is the array's size less one, where SERVERIP above uses the full size.
        if (G.UserAliasCount < 0 || G.UserAliasCount >= static_cast<int>(G.UserAlias.size()) - 1) return;
        G.UserAlias[++G.UserAliasCount] = v;
    });
    text("USERMESSAGE1", &Globals::UserMessage1);
    text("USERMESSAGE2", &Globals::UserMessage2);
    text("USERMESSAGE3", &Globals::UserMessage3);
    text("USERMESSAGE4", &Globals::UserMessage4);
    text("USERMESSAGE5", &Globals::UserMessage5);
    t.insert("BUDDY", [](const QString& v) {
        // As with the aliases, slots start at 1: 21 slots hold 20 buddies, and lines after the
        // twentieth are ignored.
        if (G.BuddyCount < 0 || G.BuddyCount >= static_cast<int>(G.Buddy.size()) - 1) return;
        G.Buddy[++G.BuddyCount] = v;
    });

    // [Plugins]
    text("PLUGINCHAR", &Globals::PlugInChar);
    text("LASTPLUGINTEXT", &Globals::LastPluginText);
    // The rule keys carry no number. Each goes into the slot that currentRule() points to, so the
    // lines of one rule must stand together, with Sound as the last.
    ruleText("PLUGINRULE.RULENAME", &PluginRuleInfo::RuleName);
    ruleText("PLUGINRULE.PLUGINNAME", &PluginRuleInfo::PluginName);
    ruleText("PLUGINRULE.PLUGINDATA", &PluginRuleInfo::PluginData);
    ruleBool("PLUGINRULE.ATCONNECT", &PluginRuleInfo::AtConnect);
    ruleBool("PLUGINRULE.ATINTERVAL", &PluginRuleInfo::AtInterval);
    t.insert("PLUGINRULE.INTERVAL", [](const QString& v) {
        PluginRuleInfo* r = currentRule();
        if (!r) return;
        // The countdown to the next launch is not stored, so it starts with the full interval. A
        // value beyond 16 bits leaves both fields alone.
        if (const auto n = toWhole<int16_t>(leadingNumber(v))) r->Interval = r->MinutesLeft = *n;
    });
    ruleText("PLUGINRULE.NOTBEFORE", &PluginRuleInfo::NotBefore);
    ruleText("PLUGINRULE.NOTAFTER", &PluginRuleInfo::NotAfter);
    ruleBool("PLUGINRULE.ENABLED", &PluginRuleInfo::Enabled);
    ruleBool("PLUGINRULE.FLASHTRAYICON", &PluginRuleInfo::FlashTrayIcon);
    ruleBool("PLUGINRULE.PLAYSOUND", &PluginRuleInfo::PlaySound);
    t.insert("PLUGINRULE.SOUND", [](const QString& v) {
        PluginRuleInfo* r = currentRule();
        if (!r) return;
        r->Sound = v;
        // A rule without this line would share its slot with the one after it, so
        // Settings_File_Text() writes the line even when the sound is empty.
        ++G.PluginRuleCount; // the sound ends a rule: the next one goes into the next slot
    });
    return t;
}

const QHash<QString, Setter>& setters()
{
    // Built at the first call and kept for the life of the process. It holds no settings itself,
    // so it stays valid when G is reset.
    static const QHash<QString, Setter> table = buildSetters();
    return table;
}

// ---- Writing ----

constexpr std::array<int32_t Globals::*, 8> kWindowPlaces = {
    &Globals::WindowTop,         &Globals::WindowLeft,      &Globals::WindowHeight,
    &Globals::WindowWidth,       &Globals::OnTopWindowTop,  &Globals::OnTopWindowLeft,
    &Globals::OnTopWindowHeight, &Globals::OnTopWindowWidth};

// A window can stand where 16 bits of twips cannot say (on a second screen): such a place leaves
// its setting as it was, as a value in the file that does not fit does.
void captureWindowPlaces()
{
    // Without the hook there is nothing new to check, and the places that were read stay in G.
    if (!Capture_Window_Places) return;
    // The hook writes straight into G, so the old values have to be copied before it runs.
    std::array<int32_t, kWindowPlaces.size()> before{};
    for (size_t i = 0; i < kWindowPlaces.size(); ++i)
        before[i] = G.*kWindowPlaces[i];
    Capture_Window_Places();
    // Each of the eight is judged by itself. If a window reports a top of 600 and a left of 40000,
    // the new top is kept and the left goes back to its former value.
    for (size_t i = 0; i < kWindowPlaces.size(); ++i)
        if (!toWhole<int16_t>(G.*kWindowPlaces[i])) G.*kWindowPlaces[i] = before[i];
}

// True for an empty text as well. A tab is not a blank here, unlike in isBlank().
bool allBlanks(const QString& s)
{
    for (QChar c : s)
        if (c != u' ') return false;
    return true;
}

// A number as Client.INI has always held it: a leading blank when 0 or more.
QString num(int64_t n)
{
    // 3200 is written as " 3200" and -5 as "-5". The reader's leadingNumber() skips the blank, so
    // both come back unchanged.
    return n < 0 ? QString::number(n) : u' ' + QString::number(n);
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Collects the file's text in memory, one line per call, so that nothing touches the disk until
// the text is complete.
class LineWriter
{
public:
    // The one place where a line's end is added; the other methods all come through here.
    void raw(const QString& line) { out_ += line + QStringLiteral("\r\n"); }
    // A line break inside a value cannot be part of one line: each becomes a blank.
    void text(const char* key, const QString& value)
    {
        // The reader takes a line break as the end of the value and what follows as a new line,
        // which could even pass for another key.
        QString v = value;
        // The pair goes first, so that it becomes one blank and not two.
        v.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        raw(QString::fromLatin1(key) + u'=' + v);
    }
    void boolean(const char* key, bool b) { text(key, boolText(b)); }
    void number(const char* key, int64_t n) { text(key, num(n)); }
    // Starts a section with a line of one blank and then the header. Read_Settings_Text() skips
    // both by their first character, so sections order the file for people and have no effect on
    // which setting a key means.
    void section(const char* header)
    {
        raw(QStringLiteral(" "));
        raw(QString::fromLatin1(header));
    }
    const QString& result() const { return out_; }

private:
    QString out_;
};

} // namespace

QString Settings_File_Path()
{
    return App_Path() + QStringLiteral("/Client.INI");
}

// Finds the key without regard to case. A key the table lacks is ignored without a message, so a
// file with keys this program does not know can still be read.
void Apply_Setting(const QString& key, const QString& value)
{
    const auto& table = setters();
    // The key is not trimmed: with a blank before the "=" it would not match.
    const auto it = table.constFind(asciiUpper(key));
    if (it != table.constEnd()) it.value()(value);
}

void Read_Settings()
{
    // Rules are filled from slot 0 again; the count is the index that currentRule() uses.
    G.PluginRuleCount = 0;
    QFile file(Settings_File_Path());
    // A missing or unreadable file is no error: the settings keep what they had, which at start-up
    // means the defaults.
    if (!file.open(QIODevice::ReadOnly)) return;
    // Must mirror the encoding in Save_Settings(), or characters beyond ASCII would change from
    // one save to the next.
    const QString text = Ansi::decode(file.readAll());
    file.close();
    Read_Settings_Text(text);
}

// Goes through the text line by line and hands each key with its value to Apply_Setting(). It does
// not clear anything first: single settings are overwritten, while servers, aliases and buddies
// are added to those already in G.
void Read_Settings_Text(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        // Stops at either character, so lines may end in CR LF, in LF or in CR alone.
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        start = end;
        // A CR and the LF after it are passed together as one line end. The last line needs none,
        // hence the checks against the text's size.
        if (start < text.size() && text[start] == u'\r') ++start;
        if (start < text.size() && text[start] == u'\n') ++start;

        // Skips separators and section headers. A key with a blank before it is skipped with them.
        if (line.isEmpty() || line[0] == u' ' || line[0] == u'[') continue;
        // The first "=" divides the line, so a value may hold more of them: "Macro1=a=b" gives the
        // value "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        Apply_Setting(line.left(eq), line.mid(eq + 1));
    }
}

// Builds the complete file from G without changing it. The spelling of the keys may differ from
// the table's, which is looked up without regard to case, but each name must match one there to be
// read back.
QString Settings_File_Text()
{
    LineWriter w;
    w.section("[Client Info]");
    w.number("LocalPort", G.LocalPort);
    // The count is the next free slot, and the loop looks at that one too; when empty, it is
    // passed over as blank. With all 100 slots used, the limit of 99 keeps the loop inside the
    // array.
    const int lastServerIP = std::min<int>(G.ServerIPCount, static_cast<int>(G.ServerIP.size()) - 1);
    for (int i = 0; i <= lastServerIP; ++i)
        if (!allBlanks(G.ServerIP[i])) w.text("ServerIP", G.ServerIP[i]);
    w.text("LastServer", G.LastServer);
    w.number("ServerPort", G.ServerPort);
    w.text("LocalHost", G.LocalHost);
    w.text("NickName", G.NickName);
    w.text("RealName", G.RealName);
    w.text("Phone1", G.Phone1);
    w.text("Phone2", G.Phone2);
    w.text("AdditionalInfo", G.AdditionalInfo);
    w.text("StartChannel", G.StartChannel);
    w.text("StartChannelPswd", G.StartChannelPswd);
    // The key's bytes belong to a temporary that lives until the end of the call, which is long
    // enough because text() copies them into the line.
    for (int n = 1; n <= Globals::kTabs; ++n)
        w.text(QStringLiteral("chatTextColor(%1)").arg(n).toLatin1().constData(), G.ChatTextColor[n]);
    for (int n = 1; n <= Globals::kTabs; ++n)
        w.text(QStringLiteral("chatBackColor(%1)").arg(n).toLatin1().constData(), G.ChatBackColor[n]);

    w.section("[Window Settings]");
    w.boolean("SplashScreen", G.SplashScreen);
    // After captureWindowPlaces() these fit 16 bits if they came from the hook or from the file.
    w.number("WindowTop", G.WindowTop);
    w.number("WindowLeft", G.WindowLeft);
    w.number("WindowHeight", G.WindowHeight);
    w.number("WindowWidth", G.WindowWidth);
    w.number("OnTopWindowTop", G.OnTopWindowTop);
    w.number("onTopWindowLeft", G.OnTopWindowLeft);
    w.number("onTopWindowHeight", G.OnTopWindowHeight);
    w.number("onTopWindowWidth", G.OnTopWindowWidth);
    w.number("ShowInTaskbar", G.ShowInTaskbar);

    w.raw(QString()); // this section follows an empty line, not a blank one
    w.raw(QStringLiteral("[Sounds]"));
    w.number("PlaySound", G.PlaySound);
    w.text("ServerSound", G.ServerSound);
    w.text("WhisperSound", G.WhisperSound);
    w.text("ChatSound", G.ChatSound);
    w.text("PageSound", G.PageSound);
    w.text("BroadcastSound", G.BroadcastSound);
    w.text("NameSound", G.NameSound);
    w.text("FreezeSound", G.FreezeSound);
    w.text("ChkBroadcastSound", G.ChkBroadcastSound);
    w.text("TransferSound", G.TransferSound);
    w.text("StickySound", G.StickySound);
    w.text("AlertSound", G.AlertSound);
    w.text("BuddySignonSound", G.BuddySignonSound);
    w.text("BuddySignoffSound", G.BuddySignoffSound);
    w.text("QuestionSound", G.QuestionSound);

    w.section("[Sound Options]");
    w.boolean("PlayServerSound", G.PlayServerSound);
    w.boolean("PlayWhisperSound", G.PlayWhisperSound);
    w.boolean("PlayChatSound", G.PlayChatSound);
    w.boolean("PlayPageSound", G.PlayPageSound);
    w.boolean("PlayBroadcastSound", G.PlayBroadcastSound);
    w.boolean("PlayNameSound", G.PlayNameSound);
    w.boolean("PlayFreezeSound", G.PlayFreezeSound);
    w.boolean("PlayChkBroadcastSound", G.PlayChkBroadcastSound);
    w.boolean("PlayTransferSound", G.PlayTransferSound);
    w.boolean("PlayStickySound", G.PlayStickySound);
    w.boolean("PlayAlertSound", G.PlayAlertSound);
    w.boolean("PlayBuddySignonSound", G.PlayBuddySignonSound);
    w.boolean("PlayBuddySignoffSound", G.PlayBuddySignoffSound);
    w.boolean("PlayQuestionSound", G.PlayQuestionSound);
    w.boolean("SoundMuted", G.SoundMuted);
    for (int n = 1; n <= Globals::kTabs; ++n)
        w.boolean(QStringLiteral("TabPlaySound(%1)").arg(n).toLatin1().constData(), G.TabPlaySound[n]);

    w.section("[Program Options]");
    w.boolean("Autosave", G.Autosave);
    w.boolean("AutoConnect", G.AutoConnect);
    w.boolean("MessagePopup", G.MessagePopup);
    w.boolean("ServerPopup", G.ServerPopup);
    w.boolean("NamePopup", G.NamePopup);
    w.boolean("WhisperPopup", G.WhisperPopup);
    w.boolean("PrivatePopup", G.PrivatePopup);
    w.boolean("ServerNothing", G.ServerNothing);
    w.boolean("SmileyOnActiveOnly", G.SmileyOnActiveOnly);
    w.boolean("PingServer", G.PingServer);
    // In milliseconds; the reader clamps it again, so a value changed by hand cannot leave the
    // permitted range.
    w.number("PingInterval", G.PingInterval);
    w.boolean("ShowPreviewWindow", G.ShowPreviewWindow);
    w.boolean("EchoOnWhisper", G.EchoOnWhisper);
    w.boolean("EchoOnName", G.EchoOnName);
    w.boolean("AutoCheck", G.AutoCheck);
    w.boolean("UdpTimeoutFlag", G.UdpTimeoutFlag);
    w.boolean("UseToolbar", G.UseToolbar);
    w.boolean("MacroOverlay", G.MacroOverlay);
    w.boolean("CloseMessageWindow", G.CloseMessageWindow);
    w.boolean("PopupMacroAutosend", G.PopupMacroAutosend);
    w.boolean("UseArrows", G.UseArrows);
    w.boolean("LaunchLinks", G.LaunchLinks);
    w.boolean("SendPongs", G.SendPongs);
    w.text("PongLimit", QString::number(G.PongLimit)); // the one setting without the leading blank
    w.boolean("UseEmoticons", G.UseEmoticons);
    w.boolean("DisableExit", G.DisableExit);
    w.boolean("ForceTabChat", G.ForceTabChat);
    w.boolean("ForceTabWhisper", G.ForceTabWhisper);
    w.boolean("ForceTabMessage", G.ForceTabMessage);
    w.boolean("ForceTabName", G.ForceTabName);
    w.boolean("TabMessageLight", G.TabMessageLight);
    w.boolean("ResetSocket", G.ResetSocket);

    w.section("[User Macros]");
    // The digits go from 1 to 9 and then 0, while the pop-up macros below begin with 0. Reading
    // does not depend on this order, because the digit is part of the key.
    for (int n = 1; n <= 9; ++n)
        w.text(QStringLiteral("Macro%1").arg(n).toLatin1().constData(), G.Macro[n]);
    w.text("Macro0", G.Macro[0]);

    w.section("[PopUp Macros]");
    for (int n = 0; n <= 9; ++n)
        w.text(QStringLiteral("PopUpMacro%1").arg(n).toLatin1().constData(), G.PopUpMacro[n]);

    w.section("[Multichannel Options]");
    w.text("SecondaryChannel", G.SecondaryChannel);
    w.text("SecondaryChannelPw", G.SecondaryChannelPw);
    w.text("TertiaryChannel", G.TertiaryChannel);
    w.text("TertiaryChannelPw", G.TertiaryChannelPw);
    w.text("FourthChannel", G.FourthChannel);
    w.text("FourthChannelPw", G.FourthChannelPw);
    w.text("FifthChannel", G.FifthChannel);
    w.text("FifthChannelPw", G.FifthChannelPw);
    w.text("SixthChannel", G.SixthChannel);
    w.text("SixthChannelPw", G.SixthChannelPw);
    w.boolean("RememberChannels", G.RememberChannels);
    w.boolean("PreviewFollowsTab", G.PreviewFollowsTab);
    // Stands in this section, though its setters are entered beside the tab sounds; the section
    // makes no difference to the reader.
    for (int n = 1; n <= Globals::kTabs; ++n)
        w.boolean(QStringLiteral("ShowInPreview(%1)").arg(n).toLatin1().constData(), G.ShowInPreview[n]);

    w.section("[Advanced Options]");
    w.boolean("UseLog", G.UseLog);
    w.boolean("ShowErrors", G.ShowErrors);

    w.section("[User Aliases]");
    // Aliases after the count are not written, even if their slots still hold text. The loop
    // begins at slot 0, which the reader leaves empty, and blank entries are left out.
    const int lastAlias = std::min<int>(G.UserAliasCount, static_cast<int>(G.UserAlias.size()) - 1);
    for (int i = 0; i <= lastAlias; ++i)
        if (!allBlanks(G.UserAlias[i])) w.text("UserAlias", G.UserAlias[i]);

    w.section("[Messages]");
    w.text("UserMessage1", G.UserMessage1);
    w.text("UserMessage2", G.UserMessage2);
    w.text("UserMessage3", G.UserMessage3);
    w.text("UserMessage4", G.UserMessage4);
    w.text("UserMessage5", G.UserMessage5);

    w.section("[Buddies]");
    // Goes through all the slots and does not use BuddyCount, so gaps may stand between the names.
    // They close at the next read, which numbers the names from 1 again.
    for (size_t i = 1; i < G.Buddy.size(); ++i)
        if (!G.Buddy[i].isEmpty()) w.text("Buddy", G.Buddy[i]);

    w.section("[Plugins]");
    w.text("PlugInChar", G.PlugInChar);
    w.text("LastPluginText", G.LastPluginText);
    // A free slot has no name and is left out, so here too the rules move together at the next
    // read. PluginRuleCount plays no part: it serves the reader alone.
    for (const PluginRuleInfo& r : G.PluginRule) {
        if (allBlanks(r.RuleName)) continue;
        w.text("PluginRule.RuleName", r.RuleName);
        w.text("PluginRule.PluginName", r.PluginName);
        w.text("PluginRule.PluginData", r.PluginData);
        w.boolean("PluginRule.AtConnect", r.AtConnect);
        w.boolean("PluginRule.AtInterval", r.AtInterval);
        // MinutesLeft is left out on purpose of the format: the reader sets it from this value.
        w.number("PluginRule.Interval", r.Interval);
        w.text("PluginRule.NotBefore", r.NotBefore);
        w.text("PluginRule.NotAfter", r.NotAfter);
        w.boolean("PluginRule.Enabled", r.Enabled);
        w.boolean("PluginRule.FlashTrayIcon", r.FlashTrayIcon);
        w.boolean("PluginRule.PlaySound", r.PlaySound);
        // Has to remain the last line of a rule, because it is what moves the reader on to the
        // next slot.
        w.text("PluginRule.Sound", r.Sound);
    }

    // For information only: the table has no setter for Version or Build, so the reader passes
    // over both.
    w.section("[Version Information]");
    w.text("Version", G.ClientVersion);
    w.text("Build", QString::number(App_Revision));
    return w.result();
}

// Returns true once the new file is in place. On a failure it tells the user itself and returns
// false, with the settings in memory still as they were to be saved.
bool Save_Settings()
{
    // Has to come before the text is built, or the file would hold the windows' former places.
    captureWindowPlaces();
    const QByteArray bytes = Ansi::encode(Settings_File_Text());

    // Writes to a temporary file beside the real one, which commit() then renames over it. Until
    // then the old file is whole, whatever fails.
    QSaveFile file(Settings_File_Path());
    // Unbuffered, so that the bytes go to the new file's descriptor straight away: a failed
    // buffered flush would not stop commit() from putting the cut file in place of the old one.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // The new file could not be made beside the old one: the folder is what must change.
    const bool folderRefused = !ok && file.error() == QFileDevice::OpenError;
    // The file holds channel passwords: owner only, whatever an earlier file's mode was.
    ok = ok && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A write that a full disk cuts short sets no reason of its own; the system's is the next write's.
    QString writeFailure;
    // From here each step runs only if the ones before it succeeded. The bytes go to the
    // descriptor without passing through QSaveFile, which therefore cannot know that a write
    // failed; it is ok that keeps commit() from being called.
    qint64 written = 0;
    ok = ok && FileWrite::writeAll(int(file.handle()), bytes.constData(), bytes.size(), written, writeFailure);
    ok = ok && file.commit();
    if (ok) return true;

    // Read before the cancel below, which may replace the file's own error text. The write's
    // reason comes first, since QSaveFile has none for a write it did not make.
    const QString reason = writeFailure.isEmpty() ? file.errorString() : writeFailure;
    // Drops the unfinished new file and leaves the old one in place.
    file.cancelWriting();
    // The platform's word alone ("Permission denied") leaves the user guessing which file, and
    // a writable file in a read-only folder still fails: say both.
    const QFileInfo info(Settings_File_Path());
    // Both texts go in with one call, so a "%2" that happens to be part of the path is not taken
    // for a place to fill.
    QString text = QStringLiteral("Your settings could not be saved to \"%1\": %2.").arg(info.absoluteFilePath(), reason);
    if (folderRefused)
        text += QStringLiteral("\n\nSaving writes a new Client.INI in the folder \"%1\" and puts it in place of "
                               "the old one, so that folder must be writable, not only the file.")
                    .arg(info.absolutePath());
    // Waits for the user's answer before the caller gets its result, so the caller need not report
    // the failure again.
    MsgBox(text, Mb::OKOnly, kProgramTitle);
    return false;
}
