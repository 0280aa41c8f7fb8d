/*
 * Answers one verse request, from the input file to the closing message. The arguments are split
 * into member fields; a daily reading then replaces them with the chapter it chose, so the book
 * search, the page path and the verse loop work the same for both kinds of request. The order of
 * the steps matters: the table must be loaded before a reading is chosen or a book looked up, and
 * the book's code must be known before the path is built. One downloaded page serves all the
 * verses.
 */
#include "frmMain.h"

#include "DailyReading.h"
#include "PluginFailure.h"
#include "PluginText.h"
#include "VerseLookup.h"
#include "VerseVersion.h"
#include "platform/Ansi.h"

#include <QFile>

namespace {

PluginIdentity verseIdentity()
{
    PluginIdentity id;
    id.title = QStringLiteral("Verse");
    id.inputFileName = QStringLiteral("verse.txt");
    id.localPort = 3299;
    id.siteVariable = QStringLiteral("ZTCHAT_VERSE_SITE");
    id.defaultSite = QStringLiteral("http://bible.example.org");
    return id;
}

const QString HistoryFile = QStringLiteral("verse.ini");

} // namespace

frmMain::frmMain(const QString& programFolder) : frame(verseIdentity(), programFolder) {}

void frmMain::Form_Load()
{
    PluginFrame::Run([this] {
        frame.ClientTab.clear();
        frame.Read_Input_File([this](const QString& value) { Process_Data(value); });

        Load_Book_Table(Books);
        // Noted before Next_Daily_Reading puts the chosen book's name in place of "DAILY".
        DailyMode = PluginText::upper(BookArg) == u"DAILY";
        if (DailyMode) Next_Daily_Reading();
        // Needed for a daily reading too: the choice gives the book's name, while the path and the
        // verse search use its code.
        Find_Book();
        PagePath = Verse_Page_Path(CurrentBookCode, Chapter);
        const QString displayName = Verse_Display_Name(BookArg);
        // A single verse is a range of one. A daily reading fills EndVerseArg to keep its own end.
        if (EndVerseArg.isEmpty()) EndVerse = StartVerse;
        ChapterPage = frame.Download_Page("/kjv/" + PagePath);

        VerseNotFound = false;
        // An end verse before the start verse sends nothing.
        for (int v = StartVerse; v <= EndVerse; ++v) {
            VerseArg = Chapter + u':' + QString::number(v);
            VersePrefix = displayName + u' ' + VerseArg + QStringLiteral(" - ");
            Find_Verse(ChapterPage);
            // The first verse that is not on the page ends the range. For a daily reading this is
            // how the end of the chapter is found.
            if (VerseNotFound) break;
        }
        // Offline the chapter is not marked as read: it comes again next time.
        if (DailyMode && !pendingReading.isEmpty() && versesSent > 0) Record_Daily_Reading();

        frame.Send_Client_Message(QStringLiteral("     "), true);
    });
}

void frmMain::Process_Data(const QString& inputValue)
{
    const QStringList words = PluginText::splitWords(inputValue);
    // value() gives an empty text for a word that was not typed, so one or two words are enough
    // here.
    BookArg = PluginText::trimBlanks(words.value(0));
    VerseArg = PluginText::trimBlanks(words.value(1));
    EndVerseArg = PluginText::trimBlanks(words.value(2));

    if (BookArg == u"?") {
        Show_Help();
        // The steps after this call count on it to end the run: a lone "?" has no verse and would
        // otherwise meet the next check as well.
        frame.Reset_And_End(QStringLiteral("      "));
    }
    if (PluginText::upper(BookArg) != u"DAILY" && VerseArg.isEmpty()) {
        frame.Send_Client_Message(QStringLiteral("You must supply a verse"), false);
        frame.Reset_And_End(QStringLiteral("      "));
    }
    // "3:16" gives Chapter "3" and StartVerse 16.
    const qsizetype colon = VerseArg.indexOf(u':');
    if (colon >= 0) {
        Chapter = VerseArg.left(colon);
        StartVerse = PluginText::textToInt16(VerseArg.mid(colon + 1));
    }
    if (!EndVerseArg.isEmpty()) {
        const qsizetype endColon = EndVerseArg.indexOf(u':');
        if (endColon >= 0) {
            EndVerse = PluginText::textToInt16(EndVerseArg.mid(endColon + 1));
            // One page is downloaded and it holds one chapter, so a range cannot go beyond it. The
            // chapters are compared as text: "3" and "03" count as different.
            if (EndVerseArg.left(endColon) != Chapter) {
                frame.Send_Client_Message(
                    QStringLiteral("End verse must be within the same chapter as starting verse"), false);
                frame.Reset_And_End(QStringLiteral("    "));
            }
        }
    }
}

void frmMain::Show_Help()
{
    const QStringList lines = {
        QStringLiteral("      "),
        QStringLiteral("Bible Verse Plugin v1.0.%1 for Zolvane Trevik Chat").arg(VerseVersion::Build),
        QStringLiteral("Syntax: \\Verse bk vrs1 vrs2"),
        QStringLiteral("   bk    = Name of the book (ie John)"),
        QStringLiteral("   vrs1  = Verse to look up (ie 3:16)"),
        QStringLiteral("   vrs2  = End verse, if looking up a range"),
        QStringLiteral("    "),
        QStringLiteral("For cases where there are more than one book"),
        QStringLiteral("with the same name (ie 1 and 2 Peter), enter"),
        QStringLiteral("the book as 1PETER or 2PETER."),
        QStringLiteral("    "),
        QStringLiteral("You can also use this plugin for daily chapter readings"),
        QStringLiteral("of the Bible. Use the syntax \\VERSE DAILY to do"),
        QStringLiteral("this. The program will keep track of where you are"),
        QStringLiteral("in your readings."),
        QStringLiteral("      "),
        QStringLiteral("To start over from the beginning, use \\VERSE DAILY RESET"),
        QStringLiteral("To view prior verses, use \\VERSE DAILY -n where n is the"),
        QStringLiteral("number of days that you want to back up.  When doing this,"),
        QStringLiteral("you will not lose your current place.  To replay the verse"),
        QStringLiteral("of the day, enter \\VERSE DAILY REPEAT."),
    };
    for (const QString& line : lines)
        frame.Send_Client_Message(line, false);
}

// Chooses the chapter and writes it into the fields that Process_Data fills for an ordinary
// request. Trouble with the file and with the choice is thrown as PluginFailure alike, so that one
// handler at the end reports it.
void frmMain::Next_Daily_Reading()
{
    const QString path = frame.Program_File(HistoryFile);
    try {
        // With the file gone, the code below meets an empty history, which leads to GENESIS 1. A
        // reset without a file is reported as a failure.
        if (PluginText::upper(VerseArg) == u"RESET") {
            if (!QFile::exists(path)) throw PluginFailure{FailureText::FileNotFound};
            if (!QFile::remove(path)) throw PluginFailure{FailureText::PermissionDenied};
        }
        QStringList history;
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) throw PluginFailure{FailureText::PermissionDenied};
            // Reads the whole file at once; a number of items beyond the limit throws from here
            // into the handler below.
            history = Parse_Reading_History(file.readAll());
        } else if (!file.open(QIODevice::WriteOnly)) {
            // Opening for writing has the side effect of creating an empty history, so a place
            // that cannot be written to shows up before any verse is sent.
            throw PluginFailure{FailureText::PathFileAccessError};
        }
        file.close();

        const DailyChoice choice = Choose_Daily_Reading(history, VerseArg, Books);
        if (choice.finished) {
            frame.Send_Client_Message(
                QStringLiteral("Congratulations, you have finished your daily readings!"), false);
            frame.Reset_And_End(QStringLiteral("   "));
        }
        BookArg = choice.bookName;
        Chapter = QString::number(choice.chapter);
        StartVerse = 1;
        // Any text that is not empty would do: it stops Form_Load from setting EndVerse back to
        // StartVerse. The loop then runs until a verse is missing, well before 9999.
        EndVerseArg = QStringLiteral("X");
        EndVerse = 9999;
        // Left empty for REPEAT and "-n", so Form_Load records nothing and the reader's place is
        // kept.
        if (choice.append) pendingReading = BookArg + u' ' + Chapter;
    } catch (const PluginFailure& failure) {
        Daily_Failure(failure.description);
    }
}

// Adds the reading to the end of the history as one line, such as "GENESIS 2". Form_Load calls it
// after the verses have gone out, so a failure here comes too late to hold them back.
void frmMain::Record_Daily_Reading()
{
    QFile file(frame.Program_File(HistoryFile));
    // Reading is needed as well as appending, for the look at the last byte below.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) Daily_Failure(FailureText::PermissionDenied);
    QByteArray line = Ansi::encode(pendingReading) + "\r\n";
    // A hand-edited history may lack its last line end; the new line must not join it.
    if (file.size() > 0 && file.seek(file.size() - 1)) {
        const QByteArray last = file.read(1);
        // The missing line end goes into the same write as the new line.
        if (last != "\n" && last != "\r") line.prepend("\r\n");
    }
    file.seek(file.size());
    // QFile buffers what it is given, so a full count from write() does not yet mean the data went
    // out; flush() brings such an error to light here.
    if (file.write(line) != line.size() || !file.flush()) Daily_Failure(FailureText::PathFileAccessError);
}

// Reports the failure in the chat and then closes the run the same way as the other early ends.
void frmMain::Daily_Failure(const QString& description)
{
    frame.Send_Client_Message(QStringLiteral("Verse plugin encountered error: ") + description, false);
    frame.Reset_And_End(QStringLiteral("     "));
}

void frmMain::Find_Book()
{
    // The table's names are in upper case, so "john" finds "JOHN". BookArg keeps the typed
    // spelling for the message below.
    const QString wanted = PluginText::upper(BookArg);
    for (int i = 1; i <= 66; ++i) {
        if (Books[i].BookName == wanted) {
            CurrentBookCode = Books[i].BookCode;
            return;
        }
    }
    frame.Send_Client_Message(QStringLiteral("Book ") + BookArg + QStringLiteral(" not found"), false);
    frame.Reset_And_End(QStringLiteral("      "));
}

void frmMain::Find_Verse(const QString& webPage)
{
    VerseText.clear();
    // The page is searched for the book's code with chapter and verse, such as "Jhn 3:16", not for
    // the name the user typed.
    const std::optional<QString> text = Find_Verse_Text(webPage, CurrentBookCode + u' ' + VerseArg);
    if (!text) {
        // In a daily reading a missing verse is the expected end of the chapter, so nothing is
        // said about it.
        if (!DailyMode)
            frame.Send_Client_Message(VersePrefix + QStringLiteral("Bible verse not found"), false);
        VerseNotFound = true;
        return;
    }
    VerseText = *text;
    frame.Send_Client_Message(VersePrefix + VerseText, false);
    // Form_Load records a daily reading when this is above 0, so a page without the first verse
    // leaves the reader's place unchanged.
    ++versesSent;
}
