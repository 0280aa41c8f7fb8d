#include "window/ChatRenderer.h"

#include "connection/DatagramFrame.h"
#include "connection/ServerLink.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/Emoticons.h"
#include "window/ImageList1.h"
#include "window/TrayIcon.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"

#include <QFont>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr int kHistorySlots = 100;

QString upperAscii(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return s;
}

// A text of the time of day, made once a second however many lines come in it: it shows
// nothing finer than the second.
class SecondText
{
public:
    explicit SecondText(QString (*make)(const QTime&)) : make_(make) {}
    const QString& at(const QDateTime& t)
    {
        const QTime now = t.time();
        const QTime second(now.hour(), now.minute(), now.second());
        if (second != last_) { // the first call too: a null time equals no valid one
            last_ = second;
            text_ = make_(second);
        }
        return text_;
    }

private:
    QString (*make_)(const QTime&);
    QTime last_;
    QString text_;
};

// The time of day as the system writes it, without a time zone.
QString systemTimeText(const QDateTime& t)
{
    static SecondText text([](const QTime& second) {
        static const QString format = [] {
            QString f = QLocale::system().timeFormat(QLocale::LongFormat);
            f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
            return f.trimmed();
        }();
        return QLocale::system().toString(second, format);
    });
    return text.at(t);
}

// "hh:mm:ss am/pm", as the history keeps it.
QString historyTimeText(const QDateTime& t)
{
    static SecondText text([](const QTime& second) { return Format_Time_12(second); });
    return text.at(t);
}

RichTextBox* paneOf(frmClient& client, int tab)
{
    if (tab < 1 || tab > Globals::kTabs) return nullptr;
    return client.txtMessages[tab];
}

// The character format of a style, made once for the few styles lines use: a format
// object used again keeps its hash, which the document computes for every insert.
const QTextCharFormat& formatOf(const MarkupStyle& style)
{
    struct Entry
    {
        MarkupStyle style;
        QTextCharFormat format;
    };
    static std::vector<Entry> cache;
    static size_t next = 0;
    constexpr size_t kSize = 32;
    for (const Entry& e : cache)
        if (e.style == style) return e.format;
    if (cache.size() < kSize) {
        cache.push_back({style, style.charFormat()});
        return cache.back().format;
    }
    Entry& e = cache[next];
    next = (next + 1) % kSize;
    e = {style, style.charFormat()};
    return e.format;
}

} // namespace

ChatRenderer::ChatRenderer(frmClient& client) : client_(client)
{
    substituteWindowsFonts();
}

ChatRenderer::~ChatRenderer() = default;

void ChatRenderer::substituteWindowsFonts()
{
    static bool done = false;
    if (done) return;
    done = true;
    QFont::insertSubstitutions(
        MarkupScanner::textFontName(),
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    QFont::insertSubstitutions(
        MarkupScanner::fixedFontName(),
        {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("Monospace")});
}

// ===================================================================================
// Drawing
// ===================================================================================

void ChatRenderer::appendRuns(RichTextBox& pane, const QList<MarkupRun>& runs)
{
    for (const MarkupRun& run : runs) {
        if (run.isPicture())
            pane.appendPicture(Emoticons::image(run.picture), Emoticons::pictureName(run.picture));
        else
            pane.appendText(run.text, formatOf(run.style));
    }
}

void ChatRenderer::renderLine(RichTextBox& pane, const ChatLineFields& line, bool whisper, bool useEmoticons,
                              const QString& chatFontName)
{
    // Written only at the end; moving the caret there also empties the user's selection.
    pane.caretToEnd({});
    {
        RichTextBox::Batch batch(pane);
        QList<MarkupRun> runs;
        runs.reserve(8);
        runs.append(MarkupScanner::senderPrefix(line.sender, line.senderColour, whisper, chatFontName));
        MarkupScanner::scanInto(line.text, MarkupScanner::initialStyle(line.senderColour, whisper),
                                useEmoticons, runs);
        appendRuns(pane, runs);
    }
    // Every line leaves the pane with plain black attributes at its end.
    static const QTextCharFormat plain = MarkupStyle{MarkupScanner::textFontName(), 0}.charFormat();
    pane.caretToEnd(plain);
    pane.scrollToEndSoon();
}

void ChatRenderer::Insert_Emoticon(const QString& whichIcon, int tabIndex)
{
    RichTextBox* pane = paneOf(client_, tabIndex);
    const std::optional<Emoticon> picture = Emoticons::fromPictureName(whichIcon);
    if (!pane || !picture) return;
    // The panes are written only at their end, where the renderer has put the caret.
    step([&] { pane->appendPicture(Emoticons::image(*picture), Emoticons::pictureName(*picture)); });
}

int ChatRenderer::Display_Chat_Message(const QString& message, const QString& kind, int tab)
{
    const bool whisper = kind == QLatin1String("WHISPER");
    step([&] { client_.setPanelText(3, QStringLiteral("Last Message: ") + systemTimeText(Clock::now())); });

    // Own copies: an automatic reply midway reuses the window's current-datagram fields.
    const QString data = message;
    const ChatLineFields line = MarkupScanner::splitChatLine(client_.serverLink().DatagramName, data);

    if (whisper) {
        step([&] { replyTargetRule(line.sender); });
        step([&] { tab = whisperTabRule(line.sender, tab); });
    }

    RichTextBox* pane = paneOf(client_, tab);
    const bool toPreview = tab >= 1 && tab <= Globals::kTabs && G.ShowInPreview[tab];
    step([&] {
        if (pane) pane->caretToEnd({});
    });
    // Appending to a preview that is not open creates it unseen, so its lines are there later.
    QPointer<frmOnTop> preview;
    step([&] {
        if (toPreview) preview = &Forms::get<frmOnTop>();
    });

    if (!whisper) {
        step([&] { chatSoundRule(tab, data); });
        step([&] { ownNameReplyInChat(line.sender, line.text); });
    } else {
        step([&] { playEventSound(tab, G.PlayWhisperSound, G.WhisperSound); });
        step([&] {
            if (G.WhisperPopup) popup();
        });
        step([&] {
            if (G.ForceTabWhisper) forceTab(tab);
        });
    }
    step([&] { ownNameRule(tab, line.text); });

    // The preview takes the line as received: tags and codes are not interpreted there.
    step([&] {
        if (preview)
            preview->appendLine(line.sender + u'>' + line.text, MarkupStyle{{}, line.senderColour}.qColor(),
                                whisper);
    });
    step([&] {
        if (pane) renderLine(*pane, line, whisper, G.UseEmoticons, client_.chatFontName);
    });

    step([&] {
        if (client_.RecordHistory) Add_To_History(line.sender + u'>' + line.text);
    });
    step([&] { popupOrTrayFlash(tab, line.sender, line.text); });
    if (!whisper) {
        step([&] {
            if (G.ForceTabChat) forceTab(tab);
        });
    } else {
        step([&] { autoWhisperReply(line.sender); });
    }
    step([&] { tabLight(tab); });
    return tab;
}

// ===================================================================================
// History
// ===================================================================================

void ChatRenderer::Add_To_History(const QString& text)
{
    for (int i = kHistorySlots - 1; i >= 1; --i) {
        G.MessageHistory[i] = std::move(G.MessageHistory[i - 1]);
        G.MessageTimes[i] = std::move(G.MessageTimes[i - 1]);
    }
    G.MessageHistory[0] = text;
    G.MessageTimes[0] = historyTimeText(Clock::now());
    client_.LastIncomingMessage = text;
}

// ===================================================================================
// Alerts and automatic replies
// ===================================================================================

bool ChatRenderer::soundAllowed(int tab, bool eventSwitch) const
{
    if (tab < 1 || tab > Globals::kTabs || !G.TabPlaySound[tab] || !eventSwitch) return false;
    return G.PlaySound == 0 || (G.PlaySound == 2 && client_.isMinimized());
}

void ChatRenderer::playEventSound(int tab, bool eventSwitch, const QString& file)
{
    if (soundAllowed(tab, eventSwitch)) Play_Sound_File(file, 1);
}

void ChatRenderer::popup()
{
    // A line is no request of the user's: the keyboard stays with the program that has it.
    client_.Restore_Main_Window();
}

void ChatRenderer::forceTab(int tab)
{
    client_.selectTab(tab);
}

bool ChatRenderer::namesUser(const QString& text) const
{
    // An empty nickname would name the user in every line.
    if (G.NickNameBase.isEmpty()) return false;
    return client_.FindName(text);
}

bool ChatRenderer::isOwnLine(const QString& sender) const
{
    return sender == trimBlanks(G.NickName);
}

void ChatRenderer::replyTargetRule(const QString& sender)
{
    const QString cell = DatagramFrame::nameCell(sender);
    const QString typed = client_.txtSend->toPlainText();
    const bool shortReply = upperAscii(typed.left(3)) == QLatin1String("/R ");
    const bool longReply = upperAscii(typed.left(7)) == QLatin1String("/REPLY ") && G.ReplyToUser != cell;
    if (shortReply || longReply) {
        // The user is typing a reply: the new whisperer waits until it is sent.
        G.PendingReplyTo = cell;
        return;
    }
    G.ReplyToUser = cell;
    step([&] { client_.setToolbar1ButtonToolTip(18, QStringLiteral("Reply to ") + sender); });
}

int ChatRenderer::whisperTabRule(const QString& sender, int tab) const
{
    const int count = std::min<int>(client_.TabChat->count(), Globals::kTabs);
    const int s = client_.selectedTab();
    for (int k = 0; k < count; ++k) {
        const int i = (s - 1 + k) % count + 1;
        const QListWidget* list = client_.lstUsers[i];
        if (!list) continue;
        for (int row = 0; row < list->count(); ++row) {
            const QString entry = trimBlanks(list->item(row)->text());
            if (entry.compare(sender, Qt::CaseInsensitive) == 0) return i;
        }
    }
    return tab;
}

void ChatRenderer::chatSoundRule(int tab, const QString& message)
{
    const bool question = G.PlayQuestionSound && trimBlanks(message).endsWith(u'?');
    playEventSound(tab, G.PlayChatSound, question ? G.QuestionSound : G.ChatSound);
}

void ChatRenderer::ownNameReplyInChat(const QString& sender, const QString& text)
{
    // Never in answer to the user's own line, which the server sends back: a personal
    // message naming the user would otherwise answer itself for ever.
    if (!G.EchoOnName || G.AwayMessage.isEmpty() || isOwnLine(sender) || !namesUser(text)) return;
    const int s = client_.selectedTab();
    client_.Send_UDP_Message(QStringLiteral("CHAT"), G.NickName,
                             G.ChatTextColor[s] + QStringLiteral("=> ") + G.AwayMessage +
                                 QStringLiteral(" <="));
    step([&] { client_.Show_Status_Message(QStringLiteral("Auto-reply was issued"), false, 5000); });
}

void ChatRenderer::ownNameRule(int tab, const QString& text)
{
    if (!namesUser(text)) return;
    step([&] { playEventSound(tab, G.PlayNameSound, G.NameSound); });
    step([&] {
        if (G.NamePopup) popup();
    });
    step([&] {
        if (G.ForceTabName) forceTab(tab);
    });
}

void ChatRenderer::popupOrTrayFlash(int tab, const QString& sender, const QString& text)
{
    if (G.MessagePopup) {
        popup();
        return;
    }
    if (!client_.isMinimized()) return;
    if (tab != client_.selectedTab() && G.SmileyOnActiveOnly) return;
    client_.tmrIconFlash.setEnabled(true);
    // The tray shows the new tip at the flash timer's next tick.
    G.TrayIconData.szTip = TrayIcon::tipField(sender + u'>' + text);
}

void ChatRenderer::autoWhisperReply(const QString& sender)
{
    if (G.AwayMessage.isEmpty() || !G.EchoOnWhisper || isOwnLine(sender) || sender == G.LastAutoReplyTo)
        return;
    const int s = client_.selectedTab();
    client_.Send_UDP_Message(QStringLiteral("WHISPER"), G.NickName,
                             DatagramFrame::nameCell(sender) + G.ChatTextColor[s] + QStringLiteral("=> ") +
                                 G.AwayMessage + QStringLiteral(" <="));
    step([&] { client_.Show_Status_Message(QStringLiteral("Auto-reply sent to ") + sender, true, 5000); });
    G.LastAutoReplyTo = sender;
}

void ChatRenderer::tabLight(int tab)
{
    if (tab < 1 || tab > Globals::kTabs || tab == client_.selectedTab()) return;
    client_.setTabImage(tab, ImageList1::MessageLight);
    client_.setTabCaption(tab, client_.tabCaption(tab));
}
