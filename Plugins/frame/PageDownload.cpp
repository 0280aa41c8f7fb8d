/*
 * Fetches a page in a blocking call and turns its bytes into text. Download_Bytes runs a local
 * event loop until the reply finishes or is cut off, by size or by time, and returns the bytes
 * gathered so far; a URL it refuses gives an empty array. Decode_Page then asks Page_Charset for
 * the declared charset, header before meta tag, and picks the decoder from that name, which
 * charsetIn has put in lower case.
 */
#include "PageDownload.h"
#include "platform/Ansi.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <cctype>

bool Is_Loopback_Host(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    if (host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive)) return true;
    QString bare = host;
    // QHostAddress takes an IPv6 address without brackets, so "[::1]" is tested as "::1".
    if (bare.startsWith(u'[') && bare.endsWith(u']')) bare = bare.mid(1, bare.size() - 2);
    const QHostAddress address(bare);
    return !address.isNull() && address.isLoopback();
}

namespace {

// The system's proxy settings, but never for this machine.
class LoopbackDirectProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        if (Is_Loopback_Host(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

} // namespace

QByteArray Download_Bytes(const QUrl& url, const DownloadLimits& limits, QByteArray* contentType)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return {};

    QNetworkAccessManager manager;
    manager.setProxyFactory(new LoopbackDirectProxyFactory); // the manager owns it
    manager.setCache(nullptr);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect from https down to http is refused; http to https is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(limits.connectTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("ZTChatPlugin/1.0"));

    QByteArray page;
    QEventLoop loop;
    QNetworkReply* reply = manager.get(request);
    // Runs for arriving data and can run once more after the loop. Past maxBytes the surplus is
    // cut and the reply aborted, which emits finished and so ends the loop.
    auto take = [&] {
        page += reply->readAll();
        if (page.size() > limits.maxBytes) {
            page.truncate(limits.maxBytes);
            reply->abort();
        }
    };
    QObject::connect(reply, &QIODevice::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer total;
    total.setSingleShot(true);
    // The transfer time-out starts anew as bytes move, so a steady trickle is stopped by this
    // timer instead.
    QObject::connect(&total, &QTimer::timeout, reply, &QNetworkReply::abort);
    total.start(limits.totalTimeoutMs);
    // A reply that has already finished would emit no further signal to quit the loop.
    if (!reply->isFinished()) loop.exec();
    // Picks up bytes still in the reply's buffer; a page already at the limit takes no more.
    if (page.size() < limits.maxBytes) take();
    if (contentType) *contentType = reply->rawHeader(QByteArrayLiteral("Content-Type"));
    delete reply;
    return page;
}

namespace {

// The value after "charset=" in text, quotes and blanks taken off; empty when there is none.
QByteArray charsetIn(const QByteArray& text)
{
    const QByteArray lower = text.toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0) return {};
    // The 8 is the length of "charset=". From text/html; charset="UTF-8" the opening quote is
    // passed over, the closing one ends the name, and the result is utf-8.
    qsizetype i = at + 8;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '"' || lower[i] == '\''))
        ++i;
    qsizetype end = i;
    while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' ||
                                  lower[end] == '_' || lower[end] == ':' || lower[end] == '.'))
        ++end;
    return lower.mid(i, end - i);
}

} // namespace

QByteArray Page_Charset(const QByteArray& page, const QByteArray& contentType)
{
    if (const QByteArray fromHeader = charsetIn(contentType); !fromHeader.isEmpty()) return fromHeader;
    // A meta tag counts only near the top, as browsers look for it.
    const QByteArray head = page.left(4096);
    const QByteArray lower = head.toLower();
    for (qsizetype at = lower.indexOf("<meta"); at >= 0; at = lower.indexOf("<meta", at + 5)) {
        const qsizetype end = lower.indexOf('>', at);
        // A tag cut by the 4096-byte limit may have no ">", and the length -1 then takes the rest
        // of head.
        const QByteArray tag = head.mid(at, end < 0 ? -1 : end - at);
        if (const QByteArray cs = charsetIn(tag); !cs.isEmpty()) return cs;
    }
    return {};
}

QString Decode_Page(const QByteArray& page, const QByteArray& contentType)
{
    const QByteArray charset = Page_Charset(page, contentType);
    if (charset == "utf-8" || charset == "utf8") return QString::fromUtf8(page);
    if (charset.startsWith("utf-16") || charset.startsWith("utf-32")) {
        QStringDecoder decoder(charset.constData());
        // A UTF-16 or UTF-32 name the decoder does not know falls through to the one-byte decoding
        // below.
        if (decoder.isValid()) return decoder.decode(page);
    }
    // Latin-1, ASCII and Windows-1252 pages, and those that name no charset: one byte a character.
    return Ansi::decode(page);
}
