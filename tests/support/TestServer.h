#pragma once
// Runs the built ztchat-server for one test on 127.0.0.1 with a free port below 32000: starts it,
// reads the port from its first output line, collects what it prints, and stops it.

#include <QProcess>
#include <QString>
#include <QStringList>

class TestServer
{
public:
    // Extra arguments after "--port N", such as {"--ping-interval", "50"}.
    explicit TestServer(QStringList extraArguments = {});
    ~TestServer(); // stops it

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Starts the server and waits for its port; false (see error()) when it did not come up.
    bool start(int timeoutMs = 10000);
    void stop();
    bool isRunning() const;

    quint16 port() const { return port_; }
    QString error() const { return error_; }

    // Everything it has printed so far (standard output), its port line included.
    QString output();
    // Waits, running the event loop, until a line containing `text` has been printed.
    bool waitForOutput(const QString& text, int timeoutMs = 5000);

    // The program: ztchat-server in the build's program folder.
    static QString program();

private:
    bool startOn(quint16 port, int timeoutMs);
    void collect();

    QProcess process_;
    QStringList extraArguments_;
    QString output_;
    QString error_;
    quint16 port_ = 0;
};
