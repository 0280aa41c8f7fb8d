#pragma once
// The markup of a received chat line: splits the datagram's data into colour and text and
// turns the text into runs of styled text and emoticon pictures, the way the chat pane shows
// them. Pure functions, no widgets: the renderer inserts the runs at the end of a pane.

#include "window/Emoticons.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <cstdint>

// The selection attributes a run of text is written with.
struct MarkupStyle
{
    QString fontName;
    int32_t colour = 0; // colour value with red in the lowest byte
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const MarkupStyle&) const = default;

    QColor qColor() const; // the low three bytes as red, green, blue
    // Font family, weight, italic, underline and foreground set explicitly; the size is
    // left to the pane.
    QTextCharFormat charFormat() const;
};

// One piece of a rendered line: text with its style, or an emoticon picture.
struct MarkupRun
{
    enum class Kind : uint8_t
    {
        Text,
        Picture
    };

    Kind kind = Kind::Text;
    QString text;                       // Text: the characters, never empty. Picture: the code as received.
    Emoticon picture = Emoticon::Smile; // Picture only
    MarkupStyle style;                  // Text: its style; Picture: the style in force there

    bool isPicture() const { return kind == Kind::Picture; }
};

// What the renderer takes of a datagram once on entry.
struct ChatLineFields
{
    QString sender;           // the name field, blanks removed at both ends
    int32_t senderColour = 0; // leading number of the colour text, 0 when there is none
    QString text;             // the data from its 9th character on
};

namespace MarkupScanner {

QString textFontName();  // "MS Sans Serif": lines start in it, and "[/P]" returns to it
QString fixedFontName(); // "Courier New", set by "[P]"

// Blanks (spaces) removed at both ends, nothing else.
QString trimBlanks(const QString& s);
// The leading number of the first 8 characters, blanks ignored; 0 when they hold none.
int32_t colourPrefixValue(QStringView message);
ChatLineFields splitChatLine(const QString& nameField, const QString& message);

// The state at the start of a line's text: bold only for a whisper, the sender's colour.
MarkupStyle initialStyle(int32_t senderColour, bool whisper);

// CR LF, the sender and ">", in the chat pane's start-up font and the sender's colour.
MarkupRun senderPrefix(const QString& sender, int32_t senderColour, bool whisper,
                       const QString& chatFontName);

// The runs of a line's text. Linear in its length; any characters are taken.
QList<MarkupRun> scan(QStringView text, int32_t senderColour, bool whisper, bool useEmoticons);
// The same from a given start state, appended to out (for batching many lines).
void scanInto(QStringView text, const MarkupStyle& start, bool useEmoticons, QList<MarkupRun>& out);

} // namespace MarkupScanner
