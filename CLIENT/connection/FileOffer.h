#pragma once
// The datagram data of a file offer and its answers, as pure functions: the "SENDFILE" record,
// the "FILESEND" split, the reply record of "ACCEPTFILE" and "DENYFILE", the address check of the
// server's "ACCEPTFILE", and the bare name proposed for an offered file.

#include <QString>
#include <cstdint>
#include <optional>

namespace FileOffer {

struct Split
{
    QString sizeText; // before the first blank, trimmed; what the offer box shows
    QString fileName; // from the first blank on, trimmed
    qint64 size = 0;  // the leading number of sizeText; none, or a negative one, is 0
};

// "FILESEND" data: the size, one blank, the file's name (which may hold blanks). Without any
// blank both texts stay empty.
Split splitFileSend(const QString& data);

// "SENDFILE" data: the target's name cell as the user list holds it, the size, a blank, the name.
QString offerRecord(const QString& targetCell, qint64 size, const QString& bareName);

// The data of "ACCEPTFILE" and "DENYFILE": the offerer's name field exactly as received, then
// the user's own nickname.
QString replyRecord(const QString& offererField, const QString& nickName);

// The receiver's address in the server's "ACCEPTFILE": the data trimmed, taken only when it is
// a numeric IPv4 or IPv6 address (no name is ever looked up).
std::optional<QString> acceptedAddress(const QString& data);

// The name proposed to save an offered file as: the part after the last "/" or "\", without
// control characters; an empty name, "." and ".." become "received file".
QString bareFileName(const QString& offeredName);

} // namespace FileOffer
