#pragma once
// The 66 books as the Bible text site knows them: the name typed and stored in the reading
// history, the site's three-character code, and the number of chapters.

#include <QString>
#include <array>
#include <cstdint>

struct BookInfo
{
    QString BookName;
    QString BookCode;
    std::int16_t Chapters = 0;
};

// Entries 1 to 66; entry 0 stays empty (no name, 0 chapters).
using BookTable = std::array<BookInfo, 67>;

void Load_Book_Table(BookTable& Books);
