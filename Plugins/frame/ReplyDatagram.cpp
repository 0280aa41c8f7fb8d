/*
 * Joins fixed-width cells ahead of the reply text, so each field starts at a constant offset and
 * the text at 32.
 */
#include "ReplyDatagram.h"

#include "platform/Ansi.h"

namespace {
QString cell(const QString& text, qsizetype width)
{
    return text.left(width).leftJustified(width, u' ');
}
} // namespace

QString Reply_Name(const QString& clientTab, bool isReset)
{
    return isReset ? QStringLiteral("RESET") : QStringLiteral("MESSAGE") + clientTab;
}

QByteArray Build_Reply_Datagram(const QString& name, const QString& replyText)
{
    // 70 characters give "0070", 12345 give "2345".
    const QString length = QString::number(replyText.size() % 10000).rightJustified(4, u'0');
    return Ansi::encode(cell(QStringLiteral("SERVER"), 12) + cell(name, 16) + length + replyText);
}
