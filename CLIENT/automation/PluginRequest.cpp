/*
 * Splits a request at its first blank, lifts the client's own options out of the arguments and
 * writes the rest, with the port, as the lines of the plug-in's input file. parse fills the
 * object; paneToClear and inputFile only read it.
 */
#include "automation/PluginRequest.h"

#include "platform/Ansi.h"

namespace {

const QString kTabToken = QStringLiteral("TAB=");
const QString kClearToken = QStringLiteral("CLEAR=Y");

// Removes the token found at `at` together with the character after it (its value for the
// tab option) and one more, normally the blank that separated it from the next word.
QString without(const QString& text, qsizetype at, qsizetype removed)
{
    return text.left(at) + text.mid(at + removed);
}

int digitValue(const QString& c)
{
    if (c.size() != 1) return 0;
    const char16_t u = c.at(0).unicode();
    return u >= u'0' && u <= u'9' ? u - u'0' : 0;
}

} // namespace

QString Trim_Blanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

QString Upper_Keeping_Length(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.toUpper();
    return out;
}

QString Lower_Keeping_Length(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.toLower();
    return out;
}

QString Plugin_Input_File_Name(const QString& programFileName)
{
    return Lower_Keeping_Length(programFileName) + QStringLiteral(".txt");
}

PluginRequest PluginRequest::parse(const QString& pluginData, int tabCount)
{
    PluginRequest r;
    // The added blank makes sure indexOf finds one: "weather" alone gives that name and empty
    // arguments.
    const QString padded = pluginData + u' ';
    const qsizetype blank = padded.indexOf(u' ');
    r.name = Trim_Blanks(padded.left(blank));
    QString args = padded.mid(blank);
    // A line break in the arguments would start an item of the plug-in's own.
    args.replace(u'\r', u' ').replace(u'\n', u' ');
    args = Trim_Blanks(args);

    const qsizetype tabAt = args.indexOf(kTabToken, 0, Qt::CaseInsensitive);
    if (tabAt >= 0) {
        r.tab = args.mid(tabAt + kTabToken.size(), 1);
        // With 3 tabs, "TAB=5" goes to tab 1. A character that is no digit counts as 0, passes
        // this test and is kept as typed.
        if (digitValue(r.tab) > tabCount) r.tab = QStringLiteral("1");
        // Token, value and one blank go: "TAB=2 London" loses 6 characters and leaves "London".
        args = without(args, tabAt, kTabToken.size() + 2);
    }
    // Searched in what the tab option left over, so the two options may come in either order:
    // "CLEAR=Y TAB=2 London" also ends as "London".
    const qsizetype clearAt = args.indexOf(kClearToken, 0, Qt::CaseInsensitive);
    if (clearAt >= 0) {
        r.clear = true;
        args = without(args, clearAt, kClearToken.size() + 1);
    }
    r.arguments = args;
    return r;
}

int PluginRequest::paneToClear() const
{
    return tab.isEmpty() ? 1 : digitValue(tab);
}

QByteArray PluginRequest::inputFile(int port) const
{
    QString text = QStringLiteral("Port=") + QString::number(port) + QStringLiteral("\r\n");
    text += QStringLiteral("Data=") + arguments + QStringLiteral("\r\n");
    if (!tab.isEmpty()) text += QStringLiteral("Tab=") + tab + QStringLiteral("\r\n");
    if (clear) text += QStringLiteral("Clear=Y\r\n");
    return Ansi::encode(text);
}
