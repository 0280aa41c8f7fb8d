/*
 * Works out which chapter a daily reading shows. The history text is cut into items, one of them
 * is taken as the base, and the answer is the chapter after the base. Looking back therefore means
 * picking the entry before the wanted one. Nothing is stored here: append tells the caller whether
 * to record the choice.
 */
#include "DailyReading.h"

#include "PluginFailure.h"
#include "PluginText.h"
#include "platform/Ansi.h"

QStringList Parse_Reading_History(const QByteArray& bytes)
{
    QStringList items;
    const QString text = Ansi::decode(bytes);
    const qsizetype n = text.size();
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        if (items.size() == Max_Reading_History) throw PluginFailure{FailureText::SubscriptOutOfRange};
        items.append(PluginText::trimBlanks(text.mid(start, end - start)));
        start = end + 1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u',' || c == u'\n') {
            take(i);
        } else if (c == u'\r') {
            take(i);
            // "\r\n" is one line end; without this step each such line would be followed by an
            // empty item.
            if (i + 1 < n && text[i + 1] == u'\n') start = ++i + 1;
        }
    }
    if (start < n) take(n); // a last line without its line end
    return items;
}

namespace {

// The history as a list with entries 0 to 9999: entry 0 and the unused ones are empty.
QString entry(const QStringList& history, qsizetype index)
{
    if (index < 0 || index > Max_Reading_History) throw PluginFailure{FailureText::SubscriptOutOfRange};
    if (index == 0 || index > history.size()) return {};
    return history[index - 1];
}

} // namespace

DailyChoice Choose_Daily_Reading(const QStringList& history, const QString& verseArg, const BookTable& Books)
{
    DailyChoice choice;
    choice.append = true;
    const qsizetype count = history.size();
    QString base = count > 0 ? history.last() : QString();

    if (PluginText::upper(verseArg) == u"REPEAT") {
        choice.append = false;
        // After GENESIS 1, 2 and 3 the base is GENESIS 2, which gives GENESIS 3 again. With an
        // empty history the index is -1 and entry() throws.
        base = entry(history, count) == u"GENESIS 1" ? QString() : entry(history, count - 1);
    }
    if (verseArg.size() > 1 && verseArg.startsWith(u'-')) {
        choice.append = false;
        const double n = PluginText::leadingNumber(PluginText::trimBlanks(verseArg));
        // With 10 readings, "-3" gives 10 - 3 - 1 = 6, so the chapter after entry 6 is shown. An
        // index of 0 or less starts at GENESIS 1.
        const std::int16_t index = PluginText::toInt16(double(count) + n - 1);
        base = index > 0 ? entry(history, index) : QString();
    }

    QString name = QStringLiteral("GENESIS");
    int chapter = 0;
    if (!base.isEmpty()) {
        const qsizetype blank = base.indexOf(u' ');
        if (blank < 0) {
            // No book matches an empty name, so book stays 0; that entry has 0 chapters, and the
            // step below moves on to GENESIS 1.
            name.clear();
        } else {
            name = base.left(blank);
            chapter = PluginText::toInt16(PluginText::leadingNumber(base.mid(blank + 1)));
        }
    }

    int book = 0;
    for (int i = 1; i <= 66; ++i) {
        if (Books[i].BookName == name) {
            book = i;
            break;
        }
    }
    ++chapter;
    if (chapter > 32767) throw PluginFailure{FailureText::Overflow};
    // GENESIS 50 becomes 51, which is past 50, so the choice is EXODUS 1. After REVELATION 22 book
    // is 67, and the return comes before the table is read there.
    if (chapter > Books[book].Chapters) {
        ++book;
        chapter = 1;
        if (book > 66) {
            choice.finished = true;
            choice.append = false;
            return choice;
        }
    }
    choice.bookName = Books[book].BookName;
    choice.chapter = std::int16_t(chapter);
    return choice;
}
