#pragma once
// Runs a built plug-in for real: a copy of the program in a scratch folder with its input
// file, its site pointed at a fixture, and a UDP socket on 127.0.0.1 that collects what it
// posts. Waits with an event loop so the fixture site can answer meanwhile.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

struct ReceivedDatagram
{
    QByteArray bytes;
    QHostAddress sender;
    quint16 senderPort = 0;
};

struct PluginRunResult
{
    bool finished = false;
    int exitCode = -1;
    QList<ReceivedDatagram> datagrams;
    QByteArray standardError;

    QList<QByteArray> bytes() const;
};

class PluginRunner
{
public:
    explicit PluginRunner(const QString& program); // "verse", "stock" or "weather"

    bool ready() const; // program copied, socket bound
    QString folder() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    quint16 clientPort() const { return socket_.localPort(); }

    // The input file as the client writes it: Port=, Data=, and Tab= when a tab is given.
    void writeInput(const QByteArray& data, const QByteArray& tab = {});
    void writeFile(const QString& name, const QByteArray& contents);
    QByteArray readFile(const QString& name) const;

    void setSite(const QString& baseUrl);
    void setEnv(const QString& name, const QString& value) { env_.insert(name, value); }

    PluginRunResult run(int timeoutMs = 30000);

private:
    QString program_;
    QTemporaryDir dir_;
    QUdpSocket socket_;
    QProcessEnvironment env_;
    bool copied_ = false;
};

// A reply datagram as the client expects it, written out independently of the plug-ins' code.
QByteArray expectedFrame(const QByteArray& name, const QByteArray& text);
QByteArray expectedMessage(const QByteArray& text, const QByteArray& tab = {});
QByteArray expectedReset(const QByteArray& text);

// Datagrams in failure messages: printable ASCII, other bytes as \xNN.
std::string printableBytes(const QByteArray& bytes);
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << printableBytes(bytes);
}

// Every datagram came from 127.0.0.1 at the program's fixed port.
::testing::AssertionResult allFromPort(const PluginRunResult& result, quint16 port);
