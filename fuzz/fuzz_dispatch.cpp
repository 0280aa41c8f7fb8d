// Fuzz target for the whole intake: a fresh headless client per input, connected to a socket of
// the target on 127.0.0.1, fed the input as one datagram from the server's address and port.
// The first byte picks the type, the second the "SERVER" sub-command, so every branch is
// reached; the rest is the data. Every prompt takes its default (file dialogs cancel, modal
// windows close at once), sounds and addresses to open are recorded, and everything the client
// sends goes back to the target's socket. Event processing per input is bounded: a nested loop
// still running after that many turns is reported as a finding.

#include "connection/DatagramFrame.h"
#include "platform/AppPath.h"
#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/Sound.h"
#include "platform/Timer.h"
#include "settings/Globals.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingSoundSink.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QWidget>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const char* const kTypes[] = {"SERVER",   "SERVER",   "SERVER",   "CHAT",     "CHAT2",    "CHAT3",
                              "CHAT4",    "CHAT5",    "CHAT6",    "WHISPER",  "STICKY1",  "STICKY2",
                              "BROAD",    "REFRESH",  "REFRESH2", "REFRESH6", "STATUS",   "BUILD",
                              "FILESEND", "NOSUCH"};
const char* const kSubCommands[] = {
    "CONNECT",   "DUPUSER",  "FULL",       "CHANNEL",     "REFRESH",    "LIST",      "TOPIC",
    "PASSWORD",  "LOCKED",   "UNLOCKED",   "MSGBOARD",    "KICKED",     "DOWN",      "ZAP",
    "PING",      "PONG",     "MESSAGE",    "MESSAGE1",    "MESSAGE6",   "RESET",     "USERLIST",
    "CHANNELLIST", "R_USERLIST", "PAGE",   "RESPONSE",    "SIGNON",     "SIGNOFF",   "BUDDYLIST",
    "ALERT",     "ALERTOFF", "ALERTLIST",  "SHOWALERT",   "EDITALERT",  "OPERATOR",  "ADMIN",
    "OPERPANEL", "SHOWMOTD", "REQPRIVATE", "BEGPRIVATE",  "OUTPRIVATE", "PRIVATE",   "DENYFILE",
    "ACCEPTFILE", "NOSUCH",  "VERSION",   "NAME",        "MESSAGE2",   "MESSAGE3",  "MESSAGE4",
    "MESSAGE5"};
constexpr int kMaxTurns = 1000;

// Every box takes its default button, input boxes their default text; file and colour dialogs
// are cancelled and modal windows close at once, so no input can leave a loop waiting. The test
// support's scripted prompts do the same but report through GoogleTest, which a fuzzer lacks.
class AutoPrompts : public Prompts
{
public:
    int msgBox(const QString&, int style, const QString&) override { return Mb::defaultAnswer(style); }
    QString inputBox(const QString&, const QString&, const QString& defaultText) override { return defaultText; }
    QString openFile(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    bool chooseColor(QColor&) override { return false; }
    void showModal(QWidget* window) override
    {
        if (window) window->close();
    }
};

struct Harness
{
    QTemporaryDir folder;
    AutoPrompts prompts;
    RecordingSoundSink sound;
    RecordingDesktop desktop;
    QTimer turnCounter; // fires once per turn of whatever loop runs
    int turnsInOne = 0;  // turns since the outermost one began
    QUdpSocket server; // the client's server: every request it sends arrives here
};

Harness* harness = nullptr;
QApplication* app = nullptr;

void turns(int n)
{
    for (int i = 0; i < n; ++i) {
        harness->turnsInOne = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Forms::reapPending();
    }
}

void drainServer()
{
    while (harness->server.hasPendingDatagrams())
        harness->server.receiveDatagram();
}

// A local port the client may take: 16 bits, below 32000, free now.
int freeLocalPort()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + std::rand() % 11000;
        QUdpSocket probe;
        if (probe.bind(QHostAddress::AnyIPv4, quint16(port), QAbstractSocket::DontShareAddress)) return port;
    }
    return 31999;
}

bool writeIni()
{
    QFile f(harness->folder.filePath(QStringLiteral("Client.INI")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = "SplashScreen=False\r\nAutosave=False\r\nAutoConnect=False\r\n"
                            "NickName=fuzz\r\nLastServer=127.0.0.1\r\nServerPort=" +
                            QByteArray::number(harness->server.localPort()) + "\r\nLocalPort=" +
                            QByteArray::number(freeLocalPort()) + "\r\n";
    return f.write(text) == text.size();
}

// The windows, then what the harness holds, then the application: each goes while all that it
// uses of Qt still lives. Qt makes some of its global data on first use (the pointing device the
// application owns among them), so data made after an exit handler was registered are destroyed
// before that handler runs: the application may only go before the exit handlers start.
void tearDown()
{
    if (harness) {
        Forms::destroyAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Forms::reapPending();
        delete harness;
        harness = nullptr;
    }
    delete app;
    app = nullptr;
}

} // namespace

// The replay main calls this before it returns.
extern "C" void FuzzTargetTearDown()
{
    tearDown();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QApplication(*argc, *argv);
    QApplication::setQuitOnLastWindowClosed(false);
    harness = new Harness;
    // libFuzzer ends with exit(): by then Qt's global data may be gone, so only the scratch
    // folder goes; the windows and the application stand, as in any program that exits so.
    std::atexit([] {
        if (harness) harness->folder.remove();
    });
    // The client holds the server's port in 16 signed bits: no ephemeral port.
    bool bound = false;
    for (int attempt = 0; attempt < 200 && !bound; ++attempt)
        bound = harness->server.bind(QHostAddress::LocalHost, quint16(20000 + std::rand() % 11000),
                                     QAbstractSocket::DontShareAddress);
    if (!harness->folder.isValid() || !bound) std::abort();
    Timer::setTestMode(true);
    harness->desktop.startResult = false; // no plug-in ever starts
    // A nested loop a handler entered and never left keeps the outer turn from returning.
    harness->turnCounter.setInterval(0);
    QObject::connect(&harness->turnCounter, &QTimer::timeout, [] {
        if (++harness->turnsInOne > kMaxTurns) {
            std::fprintf(stderr, "a nested event loop is still running after %d turns\n", kMaxTurns);
            std::abort();
        }
    });
    harness->turnCounter.start();
    Set_Prompts(&harness->prompts);
    Sound::setSink(&harness->sound);
    Desktop::setOpener(&harness->desktop);
    Set_App_Path_For_Test(harness->folder.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const QByteArray type = kTypes[data[0] % std::size(kTypes)];
    const QByteArray sub = kSubCommands[data[1] % std::size(kSubCommands)];
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    Reset_Globals();
    harness->sound.clear();
    harness->desktop.clear();
    if (!writeIni()) std::abort();
    drainServer();
    frmClient& client = Forms::get<frmClient>();
    turns(3);

    // Logged in as far as the server's acceptance, so the connected branches are reached.
    client.Attempt_Server_Connection();
    const quint16 clientPort = quint16(G.LocalPortInUse);
    const auto toClient = [&](const QByteArray& frame) {
        harness->server.writeDatagram(frame, QHostAddress::LocalHost, clientPort);
    };
    toClient(DatagramFrame::build("SERVER", "CONNECT", ""));
    turns(5);

    const QByteArray name = type == "SERVER" ? sub : QByteArray("Peer");
    toClient(DatagramFrame::build(type, name, rest));
    for (int i = 0; i < kMaxTurns && (G.IsConnected || i < 20); ++i) {
        turns(1);
        if (!harness->server.hasPendingDatagrams() && i >= 20) break;
        drainServer();
    }

    Forms::destroyAllForTest();
    turns(2);
    drainServer();
    return 0;
}
