/*
 * Each command works on the pane of the tab selected at the moment of the call, which pane() looks
 * up afresh. Text bound for the clipboard, a file or the printer first loses its picture
 * characters. The separator, the repeated line and the outcome of a save go through notice(),
 * which hands them to the client as a MESSAGE from the server, while print results appear in
 * message boxes. Freezing is a flag and a counter on the server link, and unfreezing ends with a
 * replay of its buffer.
 */
#include "window/ChatTextTools.h"

#include "connection/ServerLink.h"
#include "dialogs/frmFindText.h"
#include "platform/Ansi.h"
#include "platform/AppPath.h"
#include "platform/Clock.h"
#include "platform/PrintRichText.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The clipboard is emptied first and filled only when there is text, so a copy with nothing
// selected leaves it empty.
void putOnClipboard(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!text.isEmpty()) clipboard->setText(text);
}

} // namespace

ChatTextTools::ChatTextTools(frmClient& client) : client_(client) {}

RichTextBox& ChatTextTools::pane() const
{
    return *client_.txtMessages[client_.selectedTab()];
}

// The length goes along as a 16-bit number and is capped at 32767, while the text is passed whole.
// Without the cap, 40000 characters would arrive as -25536.
void ChatTextTools::notice(const QString& text)
{
    client_.Handle_Server_Message(QStringLiteral("MESSAGE"),
                                  static_cast<int16_t>(std::min<qsizetype>(text.size(), 32767)), text);
}

// MM is the month and mm the minutes, so the case of the letters matters. The time has no colons,
// which Windows file names do not allow. Two calls within one second give the same name.
QString ChatTextTools::Chat_File_Name(const QDateTime& at, const QString& suffix)
{
    return QStringLiteral("Chat ") + at.toString(QStringLiteral("MM-dd-yyyy HHmmss")) + suffix;
}

QString ChatTextTools::withoutPictures(const QString& text)
{
    QString t = text;
    return t.remove(QChar(RichTextBox::PictureChar));
}

// ---- Cut, copy, clear, find ----

void ChatTextTools::clearPane()
{
    step([&] { pane().clearText(); });
}

void ChatTextTools::cutSelection()
{
    // Looked up once, so the text is copied and removed in the same pane.
    RichTextBox& p = pane();
    // Nothing selected: nothing to cut, and the clipboard keeps what it holds.
    if (p.SelLength() <= 0) return;
    // The text goes to the clipboard first: a cut that threw it away would lose it.
    step([&] { putOnClipboard(withoutPictures(p.SelText())); });
    step([&] { p.setSelText(QString()); });
}

void ChatTextTools::copySelection()
{
    step([&] { putOnClipboard(withoutPictures(pane().SelText())); });
}

void ChatTextTools::showFindDialog()
{
    step([&] {
        frmFindText& find = Forms::get<frmFindText>();
        WindowHelpers::showInFront(&find);
    });
}

// ---- Freeze ----

void ChatTextTools::toggleFreeze()
{
    ServerLink& link = client_.serverLink();
    if (!link.Frozen) {
        link.Frozen = true;
        step([&] { client_.mnuFreeze->setText(QStringLiteral("Unfreeze")); });
        step([&] { client_.setPanelText(3, QStringLiteral("FROZEN")); });
        // Each freeze starts counting from zero.
        link.FreezeCount = 0;
        return;
    }
    link.Frozen = false;
    step([&] { client_.mnuFreeze->setText(QStringLiteral("Freeze")); });
    step([&] { client_.setPanelText(3, QString()); });
    // The replay comes last, when the flag, the menu text and the panel are already back in the
    // unfrozen state.
    link.Replay_Freeze_Buffer();
}

// ---- Separator, repeat, message time ----

void ChatTextTools::insertSeparator()
{
    const QString dashes(30, QLatin1Char('-'));
    notice(QStringLiteral("<") + dashes + QLatin1Char(' ') + Format_Time_12(Clock::now()) + QLatin1Char(' ') +
           dashes + QStringLiteral(">"));
}

void ChatTextTools::repeatLastIncoming()
{
    // The flag is down only while the repeated line passes through notice(), and is set to true
    // afterwards whatever it was before.
    client_.RecordHistory = false;
    step([&] { notice(client_.LastIncomingMessage); });
    client_.RecordHistory = true;
}

// The selection must equal a whole history entry. The loop runs down to index 0 without stopping,
// so the lowest matching index wins; new entries therefore have to sit at the front, and
// MessageTimes has to stay in step with MessageHistory.
void ChatTextTools::showMessageTime()
{
    QString text = pane().SelText();
    // A selected line may bring its line end along: "hello" with CR and LF is 7 characters and is
    // compared as 5.
    if (text.endsWith(kCrLf)) text.chop(2);
    QString answer = QStringLiteral("Message was not found in history");
    // From the oldest to the newest: the newest entry that matches gives the time.
    for (int i = static_cast<int>(G.MessageHistory.size()) - 1; i >= 0; --i)
        if (G.MessageHistory[size_t(i)] == text)
            answer = QStringLiteral("Message arrived at ") + G.MessageTimes[size_t(i)];
    client_.Show_Status_Message(answer, false, 5000);
}

// ---- Save ----

void ChatTextTools::saveBuffer()
{
    QString path;
    // Null means success. The handler replaces an empty error text with a fallback, so a failure
    // is never taken for success and the notice has a reason to show.
    QString failure;
    try {
        // Set before the file is opened, so that the error notice can name the path too.
        path = QDir(App_Path()).filePath(Chat_File_Name(Clock::now(), QStringLiteral(".txt")));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = Ansi::encode(withoutPictures(pane().Text()) + kCrLf);
        // The count is compared in encoded bytes, not characters. flush() pushes out what QFile
        // still buffers, so that a full disk shows up here.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error(file.errorString().toStdString());
        file.close();
        // close() returns nothing; an error while closing can only be read from error().
        if (file.error() != QFileDevice::NoError) throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty()) failure = QStringLiteral("The file could not be written.");
    }
    if (!failure.isNull()) {
        notice(kCrLf + QStringLiteral("Error saving chat buffer as ") + path + QStringLiteral(".") + kCrLf +
               failure);
        return;
    }
    notice(kCrLf + QStringLiteral("Chat buffer saved as ") + path + QStringLiteral("."));
}

// ---- Print ----

void ChatTextTools::printBuffer()
{
    print(false);
}

void ChatTextTools::printSelection()
{
    print(true);
}

void ChatTextTools::print(bool selectionOnly)
{
    // The job prints from a separate box, so taking out the pictures leaves the pane as it is.
    RichTextBox& buffer = *client_.txtPrintBuffer;
    QString device;
    QString failure;
    try {
        const RichTextBox& p = pane();
        buffer.setText(withoutPictures(selectionOnly ? p.SelText() : p.Text()));
        const QString fallback =
            QDir(App_Path()).filePath(Chat_File_Name(Clock::now(), QStringLiteral(".pdf")));
        device = Print_Rich_Text(buffer, 1440, 1440, 1440, 1440, fallback);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty()) failure = QStringLiteral("The print job failed.");
    }
    // A failed job leaves nothing behind either.
    step([&] { buffer.clearText(); });
    if (!failure.isNull()) {
        step([&] {
            MsgBox(QStringLiteral("An error occurred while trying to print your Chat Window:") + kCrLf +
                       failure,
                   Mb::OKOnly | Mb::Critical, QStringLiteral("Error During Print"));
        });
        return;
    }
    const QString head = selectionOnly
                             ? QStringLiteral("The selected text from your Chat Window was printed on ")
                             : QStringLiteral("The contents of your Chat Window was printed on ");
    step([&] {
        MsgBox(head + device + QStringLiteral("  "), Mb::OKOnly | Mb::Information,
               QStringLiteral("Print Complete"));
    });
}
