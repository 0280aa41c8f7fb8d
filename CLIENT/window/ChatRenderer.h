#pragma once
// Draws received chat lines and whispers in their tab's pane (markup, colours,
// emoticons), with their alerts and automatic replies, and keeps the message history.

#include "window/MarkupScanner.h"

#include <QObject>
#include <QString>

class frmClient;
class RichTextBox;

class ChatRenderer : public QObject
{
    Q_OBJECT
public:
    explicit ChatRenderer(frmClient& client);
    ~ChatRenderer() override;

    // message: the datagram's data (colour text and text); kind "NORMAL" or "WHISPER";
    // tab 1 to 6. The sender is the name field of the datagram being dispatched. Returns
    // the tab the line went to (a whisper goes where its sender is listed).
    int Display_Chat_Message(const QString& message, const QString& kind, int tab);
    // Shifts MessageHistory/MessageTimes on by one and stores the text with the time in slot 0.
    void Add_To_History(const QString& text);
    // Puts the picture named "SMILE" ... "JESUS" at the end of a tab's chat pane, straight
    // into the document: the clipboard is never used. An unknown name inserts nothing.
    void Insert_Emoticon(const QString& whichIcon, int tabIndex);

    // The drawing of one line at the end of a pane: CR LF, sender and ">" in the chat
    // font, then the text's runs, all inserted with character formats in one edit block;
    // the pane's caret ends at the end with plain black selection attributes. The
    // scroll to the end follows once per batch of lines.
    static void renderLine(RichTextBox& pane, const ChatLineFields& line, bool whisper, bool useEmoticons,
                           const QString& chatFontName);
    // The same text runs at the end of a pane (pictures one character each).
    static void appendRuns(RichTextBox& pane, const QList<MarkupRun>& runs);

    // Maps the fonts the chat lines name ("MS Sans Serif", "Courier New") to fonts that
    // exist here. Runs once; the renderer's construction calls it.
    static void substituteWindowsFonts();

private:
    bool soundAllowed(int tab, bool eventSwitch) const;
    void playEventSound(int tab, bool eventSwitch, const QString& file);
    void popup();
    void forceTab(int tab);
    // Whether the line names the user: its text (without the colour text) holds the nickname.
    bool namesUser(const QString& text) const;
    bool isOwnLine(const QString& sender) const;

    void replyTargetRule(const QString& sender);
    int whisperTabRule(const QString& sender, int tab) const;
    void chatSoundRule(int tab, const QString& message);
    void ownNameReplyInChat(const QString& sender, const QString& text);
    void ownNameRule(int tab, const QString& text);
    void popupOrTrayFlash(int tab, const QString& sender, const QString& text);
    void autoWhisperReply(const QString& sender);
    void tabLight(int tab);

    frmClient& client_;
};
