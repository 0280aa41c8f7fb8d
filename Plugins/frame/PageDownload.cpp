#include "PageDownload.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

bool Is_Loopback_Host(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    if (host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive)) return true;
    QString bare = host;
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

QByteArray Download_Bytes(const QUrl& url, const DownloadLimits& limits)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return {};

    QNetworkAccessManager manager;
    manager.setProxyFactory(new LoopbackDirectProxyFactory); // the manager owns it
    manager.setCache(nullptr);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(limits.connectTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("ZTChatPlugin/1.0"));

    QByteArray page;
    QEventLoop loop;
    QNetworkReply* reply = manager.get(request);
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
    QObject::connect(&total, &QTimer::timeout, reply, &QNetworkReply::abort);
    total.start(limits.totalTimeoutMs);
    if (!reply->isFinished()) loop.exec();
    if (page.size() < limits.maxBytes) take();
    delete reply;
    return page;
}
