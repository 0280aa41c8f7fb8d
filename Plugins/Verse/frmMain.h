#pragma once
// Verse's run: one verse, a range of one chapter, or the chapter of the day's reading, looked
// up on the Bible text site and posted line by line.

#include "Books.h"
#include "PluginFrame.h"

#include <QString>
#include <cstdint>

class frmMain
{
public:
    explicit frmMain(const QString& programFolder = {});

    // The whole run, from the input file to the closing reset.
    void Form_Load();

private:
    void Process_Data(const QString& inputValue);
    void Show_Help();
    void Next_Daily_Reading();
    void Find_Book();
    void Find_Verse(const QString& webPage);
    void Record_Daily_Reading();
    [[noreturn]] void Daily_Failure(const QString& description);

    PluginFrame frame;
    BookTable Books;

    QString BookArg;
    QString VerseArg;
    QString EndVerseArg;
    QString Chapter;
    std::int16_t StartVerse = 0;
    std::int16_t EndVerse = 0;
    QString CurrentBookCode;
    QByteArray PagePath;
    QString ChapterPage;
    QString VersePrefix;
    QString VerseText;
    bool VerseNotFound = false;
    bool DailyMode = false;

    QString pendingReading; // the day's reading, recorded once its first verse went out
    int versesSent = 0;
};
