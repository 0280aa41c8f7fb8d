#pragma once
// Weather's page work without the run around it: the report request and the reading of a
// report page into its lines.

#include <QByteArray>
#include <QString>
#include <functional>

// "/weather/detail/" and the zip code as typed, percent-encoded.
QByteArray Weather_Request(const QString& zipCode);

// Each line (or, on a refusal, the reset that follows it) as Send_Client_Message takes it.
using ReportSink = std::function<void(const QString& replyText, bool isReset)>;

// The title line, then one line per item, in page order. A line too long for any datagram
// is not built: it could never be sent.
void Parse_Weather_Report(const QString& webPage, const ReportSink& send);
