#pragma once
// Fetches one page over HTTP(S) with Qt Network: always from the site (no cache), redirects
// followed, the system's proxy except for loopback, a connect and a total time-out. The body
// is kept whatever the status; a site that cannot be reached gives an empty page.

#include <QByteArray>
#include <QString>
#include <QUrl>

struct DownloadLimits
{
    int connectTimeoutMs = 15000; // also any later stall with no bytes moving
    int totalTimeoutMs = 60000;
    qint64 maxBytes = qint64(16) << 20; // what came before the cut is kept
};

// localhost, *.localhost, 127.0.0.0/8 and ::1: never through a proxy.
bool Is_Loopback_Host(const QString& host);

// Needs a QCoreApplication. Runs pending events while the page arrives. contentType, when
// given, gets the response's Content-Type header.
QByteArray Download_Bytes(const QUrl& url, const DownloadLimits& limits = {}, QByteArray* contentType = nullptr);

// The charset a page declares: its Content-Type header's, else a meta tag's near the top;
// empty when it declares none. Lower case.
QByteArray Page_Charset(const QByteArray& page, const QByteArray& contentType);
// The page as text, decoded by its declared charset; Windows-1252 when it declares none
// or one this build cannot decode.
QString Decode_Page(const QByteArray& page, const QByteArray& contentType);
