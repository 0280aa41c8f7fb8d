#pragma once
// The fixed-layout records the client sends about itself: the connect record of "CONNECT",
// the personal details of "INFO", and the traffic-log form of a request with its channel
// password masked. Pure functions on text.

#include <QString>

namespace LoginRecords {

// Version (4, right-aligned), address (15), local port (5), then the start channel's name cell
// and password exactly as held ready in startChannelLogin.
QString connectRecord(const QString& clientVersion, const QString& localIP, int localPort,
                      const QString& startChannelLogin);

// RealName (20), Phone1 (15), Phone2 (15), AdditionalInfo (20), LocalHost (20): 90 characters.
QString infoRecord(const QString& realName, const QString& phone1, const QString& phone2,
                   const QString& additionalInfo, const QString& localHost);

// What stands in the log for a channel password.
inline const QString PasswordMask = QStringLiteral("********");

// Whether a request of this type (cut at its first blank) carries a channel password at the end
// of its data: "CONNECT", "CREATE" and "CREATE2" to "CREATE6".
bool carriesPassword(const QString& type);
// The data with the password part masked when the type carries one: from offset 40 in "CONNECT",
// 16 in the "CREATE" words. Empty passwords stay empty.
QString maskedData(const QString& type, const QString& data);
// A whole frame with its data masked as above (the header, length included, as it is).
QString maskedFrame(const QString& frame);

} // namespace LoginRecords
