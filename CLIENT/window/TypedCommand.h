#pragma once
// What a character typed into the input line does, and at Enter what the line is and
// what it sends: a pure decision over a copy of the line and of the state it reads,
// returned as an ordered list of steps that txtSend's character handler executes.

#include "connection/DatagramFrame.h"

#include <QList>
#include <QString>
#include <QStringList>

// The line and everything the decision reads, copied when the key arrives.
struct TypedLineInput
{
    QString line;                 // txtSend's text before the typed character is added
    int keyAscii = 0;             // the character code; 13 is Enter, 8 Backspace
    int tab = 1;                  // the selected tab, 1 to 6
    QString colour;               // ChatTextColor(tab)
    QString nickName;             // NickName
    QString plugInChar;           // PlugInChar
    QStringList userAliases;      // UserAlias(1) to UserAlias(UserAliasCount), in order
    QString replyToUser;          // ReplyToUser
    QString pendingReplyTo;       // PendingReplyTo
    QString upgradeUrl;           // UpgradeURL
    bool broadcastTicked = false; // chkBroadcast
    bool whisperTicked = false;   // chkWhisper
    QStringList whisperList;      // lstWhisper(tab), in list order
    bool debugMode = false;       // DebugMode
    bool udpTimeoutFlag = false;  // UdpTimeoutFlag
};

// One thing the handler does. Steps run in list order; the fields used depend on the kind.
struct TypedStep
{
    enum class Kind
    {
        KeepUnsentText,    // TabSendText(tab) := text
        ClearTagFlags,     // boldActive, italicsActive, underlineActive, proportionalactive := False
        TakePendingReply,  // ReplyToUser := text (the pending name), PendingReplyTo := ""
        Status,            // Show_Status_Message(text, flag = bold, milliseconds); "" with 0 clears
        SetDebugMode,      // DebugMode := flag; txtDebug visible exactly while it is set
        Send,              // Send_UDP_Message(type, name, text); type already carries the tab digit
        Echo,              // ServerSoundArmed := False, EchoInOwnColour := True, "MESSAGE" notice of text
        Wait,              // Wait(milliseconds)
        MessageBox,        // MsgBox(text, style, title)
        ConfirmBroadcast,  // MsgBox(text, style, title); any answer but Yes ends the handling here
        LaunchPlugin,      // Launch_Plugin(text)
        UntickBroadcast,   // chkBroadcast := 0
        ArmReplyTimer,     // tmrUDP: Interval := milliseconds, Enabled := True
        ShowUpgradeButton, // cmdUpgrade visible
        AddToStack,        // Add_To_Stack(text)
        EmptyLine,         // txtSend := "", only while the tab the line came from is still selected
        EmptyUnsentText,   // TabSendText(tab the line came from) := ""
    };

    Kind kind = Kind::Status;
    QString text;  // data, notice, box text, plug-in request or stacked line
    QString type;  // Send: datagram type
    QString name;  // Send: datagram name
    QString title; // boxes
    int style = 0; // boxes: the Mb style values
    int milliseconds = 0;
    bool flag = false; // Status: bold; SetDebugMode: the new mode

    bool operator==(const TypedStep&) const = default;
};

// What the typed character or line turned out to be.
enum class TypedLineKind
{
    Typing,             // an ordinary character: it goes into the line
    DroppedControl,     // the control character of a markup tag key
    DebugWord,          // "!PROBE": debug mode flips and is announced
    PluginStart,        // the plug-in prefix
    Broadcast,          // the Broadcast box: sent after a Yes
    AliasWhisper,       // "/W " with a known alias
    AliasNotFound,      // "/W " with an unknown alias: discarded with a notice
    ReplyWhisper,       // "/REPLY" or "/R "
    ReplyWithoutTarget, // a reply command while no one has whispered: nothing sent, line kept
    UpgradeShown,       // "/UPGRADE " with an upgrade address: the button appears
    UpgradeUnavailable, // "/UPGRADE " without one: a box, line discarded
    ServerCommand,      // "/" and the server's command
    Whisper,            // the Whisper box: one whisper per entry of the tab's list
    Chat,               // a plain line
    TooLong,            // a request would carry more data than a frame holds: line kept
};

struct TypedLineResult
{
    TypedLineKind kind = TypedLineKind::Typing;
    bool dropCharacter = false; // the handler sets the character code to 0
    QString line;               // at Enter: the line as adjusted before the tests
    QList<TypedStep> steps;
};

class TypedCommand
{
public:
    static constexpr int kMaxData = DatagramFrame::MaxDataLength; // the four length digits
    static constexpr int kWhisperPause = 25;
    static constexpr int kChatReplyTimeout = 10000;

    static TypedLineResult parse(const TypedLineInput& in);

    // A nickname or channel name blank-filled or cut to 16 characters.
    static QString nameCell(const QString& name);
    // Blanks (spaces only) removed at both ends.
    static QString trimBlanks(const QString& text);
};
