/*
 * Lays out what the client sends about itself as fixed-width text, and masks channel passwords for
 * the log. The fields have no separators, so the widths joined in connectRecord and the offset
 * used by maskedData must change together. maskedFrame takes the type from the parsed frame and
 * passes what follows the header through maskedData.
 */
#include "connection/LoginRecords.h"

#include "connection/DatagramFrame.h"

namespace LoginRecords {

namespace {

// The 4 + 15 + 5 characters that connectRecord puts first, plus a 16-character name cell.
constexpr int kConnectPasswordAt = 40;
constexpr int kCreatePasswordAt = 16;

QString cut(const QString& text, int width)
{
    return DatagramFrame::fitted(text, width);
}

} // namespace

QString connectRecord(const QString& clientVersion, const QString& localIP, int localPort,
                      const QString& startChannelLogin)
{
    // The version keeps its last four characters, blanks in front when it is shorter.
    const QString version =
        clientVersion.size() >= 4 ? clientVersion.right(4) : clientVersion.rightJustified(4);
    return version + cut(localIP, 15) + cut(QString::number(localPort), 5) + startChannelLogin;
}

QString infoRecord(const QString& realName, const QString& phone1, const QString& phone2,
                   const QString& additionalInfo, const QString& localHost)
{
    return cut(realName, 20) + cut(phone1, 15) + cut(phone2, 15) + cut(additionalInfo, 20) +
           cut(localHost, 20);
}

bool carriesPassword(const QString& type)
{
    if (type == QLatin1String("CONNECT") || type == QLatin1String("CREATE")) return true;
    // The size test comes first so that type[6] exists; "CREATE1" and "CREATE22" do not match.
    return type.size() == 7 && type.startsWith(QLatin1String("CREATE")) && type[6] >= QLatin1Char('2') &&
           type[6] <= QLatin1Char('6');
}

QString maskedData(const QString& type, const QString& data)
{
    if (!carriesPassword(type)) return data;
    const int at = type == QLatin1String("CONNECT") ? kConnectPasswordAt : kCreatePasswordAt;
    if (data.size() <= at) return data;
    // The mask has a fixed length, so the log does not show how long the password was.
    return data.left(at) + PasswordMask;
}

QString maskedFrame(const QString& frame)
{
    const DatagramFrame::TextFields f = DatagramFrame::parseText(frame);
    if (!carriesPassword(f.type) || frame.size() <= DatagramFrame::HeaderSize) return frame;
    return frame.left(DatagramFrame::HeaderSize) + maskedData(f.type, frame.mid(DatagramFrame::HeaderSize));
}

} // namespace LoginRecords
