// The plug-in input file and the reading history, and what the plug-ins do with their items.
#include "DailyReading.h"
#include "InputFile.h"
#include "PluginFailure.h"
#include "PluginText.h"
#include "StockQuote.h"
#include "VerseLookup.h"
#include "platform/Ansi.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void handle(const QByteArray& file)
{
    // Loaded on the first input and kept for the life of the process, so later inputs reuse one
    // table.
    static BookTable books = [] {
        BookTable b;
        Load_Book_Table(b);
        return b;
    }();
    const QString text = Ansi::decode(file);
    for (const InputItem& item : Parse_Input_File(file)) {
        // Both halves are pieces of the file, the key before its "=".
        if (!text.contains(item.key + u'=' + item.value)) std::abort();
        // A value that is no number may end in PluginFailure, which counts as a normal outcome;
        // anything else thrown escapes and fails the run.
        try {
            PluginText::toInt16(PluginText::leadingNumber(item.value));
        } catch (const PluginFailure&) {
        }
        const QStringList words = PluginText::splitWords(item.value);
        for (const QString& w : words.mid(0, 3)) {
            // Without a colon the index is -1 and both calls take the whole word; "3:16" gives
            // "16" as the number and "3" as the left part.
            const qsizetype colon = w.indexOf(u':');
            try {
                PluginText::textToInt16(w.mid(colon + 1));
            } catch (const PluginFailure&) {
            }
            Verse_Page_Path(QStringLiteral("Jhn"), w.left(colon));
            Verse_Display_Name(w);
        }
        QStringList symbols;
        try {
            Add_Symbols(symbols, item.value);
        } catch (const PluginFailure&) {
        }
        for (const QString& s : symbols.mid(0, 8))
            Quote_Request(s);
    }
    try {
        const QStringList history = Parse_Reading_History(file);
        // first() needs a non-empty list, so an empty history passes an empty string instead. A
        // PluginFailure from one argument skips those after it.
        const QStringList args = {QString(), QStringLiteral("REPEAT"), QStringLiteral("-1"),
                                  history.isEmpty() ? QString() : history.first()};
        for (const QString& a : args)
            Choose_Daily_Reading(history, a, books);
    } catch (const PluginFailure&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    handle(bytes);
    // Past 64 KiB: nothing in the reader may count in 16 bits.
    handle("Data=" + QByteArray(70000, 'x') + bytes);
    return 0;
}
