#pragma once
// Draws received chat lines and whispers in their tab's pane (markup, colours,
// emoticons), with their alerts and automatic replies, and keeps the message history.

#include <QObject>
#include <QString>

class frmClient;

class ChatRenderer : public QObject
{
    Q_OBJECT
public:
    explicit ChatRenderer(frmClient& client);
    ~ChatRenderer() override;

    // message: the datagram's data (colour text and text); kind "NORMAL" or "WHISPER"; tab 1 to 6.
    void Display_Chat_Message(const QString& message, const QString& kind, int tab);
    // Shifts MessageHistory/MessageTimes on by one and stores the text with the time in slot 0.
    void Add_To_History(const QString& text);

private:
    frmClient& client_;
};
