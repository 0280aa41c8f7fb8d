#pragma once
// A small HTTP server inside the test process, on 127.0.0.1 and a free port: it serves canned
// pages by their request target (path and query, exactly as sent) and records every request.
// It answers from the event loop, so a test waits for its peer with an event loop, not a block.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class HttpFixture
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: "/q?s=MSFT&d=v1&o=t"
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const; // name without regard to case; "" when absent
    };

    HttpFixture(); // listening at once
    ~HttpFixture();
    HttpFixture(const HttpFixture&) = delete;
    HttpFixture& operator=(const HttpFixture&) = delete;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void setPage(const QByteArray& target, const QByteArray& body, int status = 200);
    void setRedirect(const QByteArray& target, const QByteArray& location, int status = 302);
    // What any other target gets; "404 Not Found" with a short body until set.
    void setFallback(const QByteArray& body, int status);

    // While held, requests are taken and recorded but answered only when released: a plug-in
    // then waits on its page for as long as a test needs it running.
    void holdAnswers(bool hold);

    QList<Request> requests() const;
    QList<QByteArray> targets() const;
    void clearRequests();

private:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };
    void onConnection();
    QByteArray respond(const QByteArray& head);

    struct HeldAnswer
    {
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
    };
    void answer(QTcpSocket* socket, const QByteArray& bytes);

    std::unique_ptr<QTcpServer> server_;
    bool hold_ = false;
    QList<HeldAnswer> held_;
    QHash<QByteArray, Reply> pages_;
    Reply fallback_;
    QList<Request> requests_;
};
