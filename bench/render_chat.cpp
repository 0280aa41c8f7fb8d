// render_chat [lines] [--batch n] [--full]: draws chat lines with markup tags and emoticon
// codes into one shown 600 x 400 chat pane, the way received lines arrive: n lines (default
// 50) between two turns of the event loop, so the view scrolls and paints once per batch.
// Reports lines per second (wall clock and GUI-thread CPU) for each tenth of the run, the
// first and the last tenth, and the heap and resident memory the pane took per line, then
// one summary line.
// Default: the pane's drawing as the renderer does it. --full: the whole renderer of the
// main window (alerts, history, status bar) with a loaded frmClient in a scratch folder.
// ZT_HIDDEN=1 keeps the pane hidden: the cost of inserting alone, without layout or paint.
// Then the find dialog's search over the full pane, for a word about 1,000 lines above the end:
// Find Next from the start, Find Previous from the end, and Find Next with lines arriving
// between the presses, each press timed against
// QPlainTextEdit::find from its caret over the same text in a plain box of the same size; the
// first press of the pane, which reads its text, apart.
// Exits 1 when a goal is missed: 20,000 lines/s, the last tenth no slower than the first
// (within 5%), 1 KiB per line, each find at least twice as fast as the plain box's.

#include "connection/DatagramFrame.h"
#include "connection/ServerLink.h"
#include "dialogs/frmFindText.h"
#include "platform/AppPath.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"
#include "settings/Globals.h"
#include "window/ChatRenderer.h"
#include "window/MarkupScanner.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

const char* const kSenders[] = {"alice", "bob", "carol", "dave          x"};

// The word the finds look for; only one line holds it.
const QString kFindWord = QStringLiteral("quagmire");

// Lines of usual size, with and without markup; the number keeps each one different.
QString lineData(int i, int findLine)
{
    if (i == findLine)
        return QStringLiteral("00000255the one line with [b]%1[/b] in it :) #%2").arg(kFindWord).arg(i);
    switch (i % 4) {
    case 0:
        return QStringLiteral("00000255Hello [b]everyone[/b] :) how are [i]you[/i] all doing today? ;) #%1")
            .arg(i);
    case 1:
        return QStringLiteral("16711680[GR]green words[/GR] and [P]fixed pitch text[/P] <>< number %1 :D")
            .arg(i);
    case 2:
        return QStringLiteral(
                   "00032768a plain chat line of the usual size without any markup in it, number %1")
            .arg(i);
    default:
        return QStringLiteral(
                   "00000000[U]under[/U] [RD]red[/RD] [BL]blue[/BL] :P :O :E [b][i]both[/i][/b] %1")
            .arg(i);
    }
}

// CPU time of the calling (GUI) thread: a loaded machine slows the wall clock, not this.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Allocated heap bytes, small blocks and the large ones malloc maps on their own.
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct PressTimes
{
    double firstMs = 0; // wall
    double wallMs = 0;  // median
    double wallMinMs = 0;
    double wallMaxMs = 0;
    double cpuMs = 0; // median of the GUI thread's CPU time
};

// Times press, run `times` times, each after reset (not timed).
PressTimes timePresses(int times, const std::function<void()>& reset, const std::function<void()>& press)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int k = 0; k < times; ++k) {
        reset();
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuSeconds();
        press();
        cpu.push_back((threadCpuSeconds() - cpuStart) * 1e3);
        wall.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double first = wall.front();
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {first, wall[wall.size() / 2], wall.front(), wall.back(), cpu[cpu.size() / 2]};
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 100000;
    int batch = 50;
    bool full = false;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--full") == 0)
            full = true;
        else if (std::strcmp(argv[a], "--batch") == 0 && a + 1 < argc)
            batch = std::max(1, std::atoi(argv[++a]));
        else
            count = std::max(10, std::atoi(argv[a]));
    }
    const int tenth = count / 10;

    QTemporaryDir scratch;
    RichTextBox* pane = nullptr;
    std::unique_ptr<QWidget> window;
    frmClient* client = nullptr;
    QString chatFont;
    if (full) {
        // A scratch program folder: its own Client.INI, nothing saved, no splash, one pane.
        Set_App_Path_For_Test(scratch.path());
        QFile ini(scratch.filePath(QStringLiteral("Client.INI")));
        if (!ini.open(QIODevice::WriteOnly)) return 2;
        ini.write("SplashScreen=False\r\nAutosave=False\r\nNickName=bench\r\n");
        ini.close();
        client = &Forms::get<frmClient>();
        client->show();
        G.ShowInPreview[1] = false;
        G.MessagePopup = false;
        pane = client->txtMessages[1];
    } else {
        ChatRenderer::substituteWindowsFonts();
        // A chat pane with an input line under it that has the focus, as in the main window.
        window = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(window.get());
        pane = new RichTextBox(window.get());
        pane->setLocked(true);
        pane->setDeferredWrites(true); // as the main window's panes
        pane->setMinimumSize(600, 400);
        auto* input = new QLineEdit(window.get());
        box->addWidget(pane);
        box->addWidget(input);
        if (qEnvironmentVariableIsEmpty("ZT_HIDDEN")) window->show();
        input->setFocus();
        chatFont = pane->SelFontName();
    }
    app.processEvents();

    // The datagrams exist before the clock starts, as they would in the socket's queue.
    std::vector<QString> data;
    std::vector<QString> names;
    data.reserve(size_t(count));
    names.reserve(size_t(count));
    const int findLine = std::max(0, count - 1000);
    for (int i = 0; i < count; ++i) {
        data.push_back(lineData(i, findLine));
        names.push_back(DatagramFrame::nameCell(QString::fromLatin1(kSenders[i % 4])));
    }

    const size_t heapBefore = heapInUse();
    const long rssBefore = residentKiB();
    std::vector<double> rates;    // lines per second of wall time
    std::vector<double> cpuRates; // lines per second of the GUI thread's CPU time
    QElapsedTimer total;
    total.start();
    const double cpuStart = threadCpuSeconds();
    QElapsedTimer part;
    part.start();
    double cpuPart = cpuStart;
    const auto render = [&](int i, const QString& name, const QString& line) {
        const bool whisper = i % 10 == 9;
        if (full) {
            client->serverLink().DatagramName = name;
            client->Display_Chat_Message(line, whisper ? QStringLiteral("WHISPER") : QStringLiteral("NORMAL"),
                                         1);
        } else {
            ChatRenderer::renderLine(*pane, MarkupScanner::splitChatLine(name, line), whisper, true,
                                     chatFont);
        }
    };
    for (int i = 0; i < count; ++i) {
        render(i, names[size_t(i)], data[size_t(i)]);
        if (i % batch == batch - 1) app.processEvents();
        if ((i + 1) % tenth == 0) {
            app.processEvents();
            rates.push_back(tenth / (part.nsecsElapsed() / 1e9));
            part.restart();
            const double cpuNow = threadCpuSeconds();
            cpuRates.push_back(tenth / (cpuNow - cpuPart));
            cpuPart = cpuNow;
        }
    }
    app.processEvents();
    const double seconds = total.nsecsElapsed() / 1e9;
    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    const double heapPerLine = double(heapInUse() - heapBefore) / count;
    const double rssPerLine = double(residentKiB() - rssBefore) * 1024.0 / count;

    std::printf("render_chat: %d lines into one pane (%s), events every %d lines\n", count,
                full ? "full renderer" : "pane drawing", batch);
    std::printf("                          wall clock     GUI thread CPU\n");
    for (size_t k = 0; k < rates.size(); ++k)
        std::printf("  lines %7zu-%7zu: %9.0f lines/s %9.0f lines/s\n", k * size_t(tenth) + 1,
                    (k + 1) * size_t(tenth), rates[k], cpuRates[k]);
    const double first = rates.front();
    const double last = rates.back();
    std::printf("overall:      %9.0f lines/s (%.2f s) %9.0f lines/s (%.2f s CPU)\n", count / seconds, seconds,
                count / cpuSeconds, cpuSeconds);
    std::printf("first tenth:  %9.0f lines/s %9.0f lines/s\n", first, cpuRates.front());
    std::printf("last tenth:   %9.0f lines/s %9.0f lines/s (%.0f%% of the first)\n", last, cpuRates.back(),
                100.0 * last / first);
    std::printf("memory:       %9.0f bytes/line heap, %.0f bytes/line resident\n", heapPerLine, rssPerLine);
    std::printf("pane:         %d characters, %d lines\n", pane->textLength(), pane->lineCount());

    // A slower last tenth within 5% is measuring noise, not growth.
    const bool ok =
        first >= 20000 && last >= 20000 && last >= 0.95 * first && heapPerLine <= 1024 && rssPerLine <= 1024;
    std::printf("goal (>= 20000 lines/s, last tenth no slower, <= 1 KiB/line): %s\n", ok ? "met" : "MISSED");
    // One line to compare across machines and runs.
    std::printf(
        "render_chat: %d lines, batch %d, %s: first tenth %.0f/s, last tenth %.0f/s (%.2f of the first), "
        "%.0f bytes/line heap: goal %s\n",
        count, batch, full ? "full" : "pane", first, last, last / first, heapPerLine, ok ? "met" : "MISSED");

    // Find: the dialog's own search over the pane, against QPlainTextEdit::find from its caret
    // over the same text (pictures stay one character) in a shown box of the same size.
    QPlainTextEdit plain;
    plain.setReadOnly(true);
    plain.setPlainText(pane->toPlainText());
    plain.resize(pane->size());
    if (qEnvironmentVariableIsEmpty("ZT_HIDDEN")) plain.show();
    app.processEvents();
    constexpr int kPresses = 7;
    struct FindCase
    {
        const char* name;
        bool forward;
        int appended; // lines that arrive before each press
    };
    int more = count;
    // Lines arriving in the pane, and the same text in the plain box; neither timed.
    const auto arrive = [&](int lines) {
        for (int k = 0; k < lines; ++k, ++more)
            render(more, names[size_t(more % count)], lineData(more, -1));
        app.processEvents();
        QTextBlock b = pane->document()->lastBlock();
        for (int k = 1; k < lines; ++k)
            b = b.previous();
        for (; b.isValid(); b = b.next())
            plain.appendPlainText(b.text());
    };
    bool findOk = true;
    std::printf("find \"%s\" (line %d of %d), %d presses each: median (min-max) wall, median CPU, first\n",
                qPrintable(kFindWord), findLine + 1, count, kPresses);
    for (const FindCase& f :
         {FindCase{"Find Next from the start", true, 0}, FindCase{"Find Previous from the end", false, 0},
          FindCase{"Find Next, 100 lines more", true, 100}}) {
        int32_t hit = 0;
        const PressTimes paneTimes = timePresses(
            kPresses,
            [&] {
                if (f.appended > 0) arrive(f.appended);
                pane->setSelStart(f.forward ? 0 : pane->textLength());
            },
            [&] { hit = frmFindText::Find_In_Pane(*pane, kFindWord, 0, f.forward, false); });
        bool plainHit = false;
        const PressTimes plainTimes = timePresses(
            kPresses, [&] { plain.moveCursor(f.forward ? QTextCursor::Start : QTextCursor::End); },
            [&] {
                plainHit = plain.find(kFindWord,
                                      f.forward ? QTextDocument::FindFlags() : QTextDocument::FindBackward);
            });
        const bool found = hit > 0 && pane->SelText() == kFindWord && plainHit;
        const double ratio = plainTimes.wallMs / paneTimes.wallMs;
        const bool met = found && ratio >= 2.0;
        findOk = findOk && met;
        const auto print = [](const char* what, const char* box, const PressTimes& t) {
            std::printf("  %-27s %-5s %8.2f ms (%.2f-%.2f) %8.2f ms CPU, first %.2f ms\n", what, box,
                        t.wallMs, t.wallMinMs, t.wallMaxMs, t.cpuMs, t.firstMs);
        };
        print(f.name, "pane", paneTimes);
        print("", "plain", plainTimes);
        std::printf("  %-27s plain/pane %.2f wall, %.2f CPU%s: goal (>= 2) %s\n", "", ratio,
                    plainTimes.cpuMs / paneTimes.cpuMs, found ? "" : ", NOT FOUND", met ? "met" : "MISSED");
    }
    std::printf("render_chat: find at %d lines: goal %s\n", count, findOk ? "met" : "MISSED");
    if (full) Forms::destroyAllForTest();
    return ok && findOk ? 0 : 1;
}
