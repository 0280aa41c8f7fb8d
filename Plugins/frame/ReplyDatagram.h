#pragma once
// The datagram a plug-in posts to the client: type "SERVER" in 12 characters, the name in 16
// (both blank-filled and cut), the text's length in 4 digits (only the last four of a longer
// number), then the text, one byte a character.

#include <QByteArray>
#include <QString>

// The most text one datagram can carry over IPv4 after the 32 characters of its header.
constexpr qsizetype Max_Reply_Text = 65507 - 32;

// "RESET" for the closing reset, else "MESSAGE" and the client's tab.
QString Reply_Name(const QString& clientTab, bool isReset);
QByteArray Build_Reply_Datagram(const QString& name, const QString& replyText);
