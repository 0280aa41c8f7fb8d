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

// Needs a QCoreApplication. Runs pending events while the page arrives.
QByteArray Download_Bytes(const QUrl& url, const DownloadLimits& limits = {});
