/*
 * Serves canned HTTP replies, one request to a connection, and records the requests. Each
 * connection gathers bytes in its own buffer until the head is complete; respond then parses and
 * records the head and builds the reply, which is written at once or kept in held_ until
 * holdAnswers(false). The reply is built when the request arrives, so a page changed while an
 * answer is held does not alter that answer.
 */
#include "HttpFixture.h"

#include <QTcpSocket>
#include <utility>

namespace {

// Bounds what a connection may buffer without finishing its head.
constexpr qsizetype MaxHead = 64 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QByteArray HttpFixture::Request::header(const QByteArray& name) const
{
    // With a repeated header the first one sent wins.
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return {};
}

HttpFixture::HttpFixture() : server_(std::make_unique<QTcpServer>())
{
    fallback_.status = 404;
    fallback_.body = "<html><body>Not Found</body></html>";
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] { onConnection(); });
    // Port 0 lets the system pick a free port, which port() then reports; a failure shows only
    // through isListening().
    server_->listen(QHostAddress::LocalHost, 0);
}

HttpFixture::~HttpFixture() = default;

bool HttpFixture::isListening() const
{
    return server_->isListening();
}

quint16 HttpFixture::port() const
{
    return server_->serverPort();
}

QString HttpFixture::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpFixture::setPage(const QByteArray& target, const QByteArray& body, int status)
{
    pages_.insert(target, Reply{status, body, {}});
}

void HttpFixture::setRedirect(const QByteArray& target, const QByteArray& location, int status)
{
    pages_.insert(target, Reply{status, {}, location});
}

void HttpFixture::setFallback(const QByteArray& body, int status)
{
    fallback_ = Reply{status, body, {}};
}

QList<HttpFixture::Request> HttpFixture::requests() const
{
    return requests_;
}

QList<QByteArray> HttpFixture::targets() const
{
    QList<QByteArray> out;
    for (const Request& r : requests_)
        out.append(r.target);
    return out;
}

void HttpFixture::clearRequests()
{
    requests_.clear();
}

void HttpFixture::onConnection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared with the readyRead handler, which keeps it between reads and frees it when the
        // socket goes.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // A head may come in pieces, so this waits for more. Past 65536 bytes without a blank
            // line, head stays empty and respond turns that into a 400.
            if (end < 0 && buffer->size() <= MaxHead) return;
            const QByteArray head = end < 0 ? QByteArray() : buffer->left(end);
            buffer->clear();
            const QByteArray bytes = respond(head);
            if (hold_)
                held_.append({socket, bytes});
            else
                answer(socket, bytes);
        });
    }
}

void HttpFixture::answer(QTcpSocket* socket, const QByteArray& bytes)
{
    socket->write(bytes);
    // Closes only after the pending bytes are written; the disconnected signal then deletes the
    // socket.
    socket->disconnectFromHost();
}

void HttpFixture::holdAnswers(bool hold)
{
    hold_ = hold;
    if (hold) return;
    // Emptied before anything is written, so no answer can go out twice. A client that hung up
    // meanwhile has left a null pointer, which is passed over.
    const QList<HeldAnswer> held = std::exchange(held_, {});
    for (const HeldAnswer& h : held)
        if (h.socket) answer(h.socket, h.bytes);
}

QByteArray HttpFixture::respond(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    // trimmed() takes off the '\r' that splitting at '\n' leaves. "GET /a HTTP/1.1" gives three
    // parts; an empty head gives one, and gets the 400 without being recorded.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

    Request request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    requests_.append(request);

    // The whole target must match: a page set for "/a" does not answer "/a?x=1", which gets the
    // fallback.
    const Reply reply = pages_.value(request.target, fallback_);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    if (!reply.location.isEmpty()) out += "Location: " + reply.location + "\r\n";
    out += "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
           "\r\nConnection: close\r\n\r\n";
    out += reply.body;
    return out;
}
