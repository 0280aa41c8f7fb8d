// ztchat-server [--port N] [--ping-interval MS] [--max-users N] [--operator NICK]... [--admin NICK]...
// Listens on 127.0.0.1. The first line of its output is the port it bound, then one line per
// datagram it receives.

#include "ChatServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Turns the command line into server options, starts a ChatServer with them and hands control to
// Qt's event loop. The helper below checks a number option, leaving the default untouched when the
// option is absent and reporting a bad value on stderr. The options have to be complete before the
// server is built, and the port is printed after a successful start. The program ends with 2 for a
// bad number and 1 for a failed start.
bool readNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int low, int high,
                int& value)
{
    if (!parser.isSet(option)) return true;
    bool ok = false;
    const int v = parser.value(option).toInt(&ok);
    // toInt also fails on text such as "12x" and on numbers too large for an int, so those get the
    // same message and value keeps its default.
    if (!ok || v < low || v > high) {
        std::fprintf(stderr, "ztchat-server: --%s takes a number from %d to %d\n",
                     qPrintable(option.names().first()), low, high);
        return false;
    }
    value = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ztchat-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference chat server on 127.0.0.1 (UDP)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("UDP port, 0 for a free one (default 3200)."),
                                        QStringLiteral("N"));
    const QCommandLineOption pingOption(QStringLiteral("ping-interval"),
                                        QStringLiteral("Milliseconds between the server's pings, 0 for none "
                                                       "(default 30000)."),
                                        QStringLiteral("MS"));
    const QCommandLineOption maxOption(QStringLiteral("max-users"),
                                       QStringLiteral("Users at most; more are told the server is full "
                                                      "(default 250)."),
                                       QStringLiteral("N"));
    const QCommandLineOption operatorOption(QStringLiteral("operator"),
                                            QStringLiteral("Grants operator mode to this nickname (repeatable)."),
                                            QStringLiteral("NICK"));
    const QCommandLineOption adminOption(QStringLiteral("admin"),
                                         QStringLiteral("Grants administrator mode to this nickname (repeatable)."),
                                         QStringLiteral("NICK"));
    parser.addOptions({portOption, pingOption, maxOption, operatorOption, adminOption});
    // Ends the program itself for --help or an unknown option; nothing below runs then.
    parser.process(app);

    ChatServer::Options options;
    // readNumber writes to an int, so the port takes a detour through this one, which starts at
    // the default.
    int port = options.port;
    // The chain stops at the first bad option, so one message is printed. The longest ping
    // interval is a day, 86400000 ms, which fits an int.
    if (!readNumber(parser, portOption, 0, 65535, port) ||
        !readNumber(parser, pingOption, 0, 24 * 3600 * 1000, options.pingIntervalMs) ||
        !readNumber(parser, maxOption, 1, 100000, options.maxUsers))
        return 2;
    // The range check above keeps this conversion from losing anything.
    options.port = quint16(port);
    options.operators = parser.values(operatorOption);
    options.admins = parser.values(adminOption);

    ChatServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "ztchat-server: %s\n", qPrintable(error));
        return 1;
    }
    // Asks the server and not the options: with --port 0 the real number is known after binding.
    std::printf("%u\n", unsigned(server.port()));
    std::printf("ztchat-server listening on 127.0.0.1 port %u\n", unsigned(server.port()));
    // Output to a pipe is held in a buffer, so without this a program waiting for the port would
    // see nothing while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
