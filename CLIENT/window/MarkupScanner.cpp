/*
 * Turns the text of a chat line into a list of styled text runs and pictures in one pass from left
 * to right. The scan loop looks for tags at "[" and for emoticon codes at their first characters,
 * and keeps the style in force in a local state. It hands the position of each printed character
 * to a RunBuilder, which joins neighbours into slices and starts a new run only when the style
 * really differs or a picture comes between. The builder holds back the run in progress, so the
 * loop must end with a flush.
 */
#include "window/MarkupScanner.h"

#include <QFont>
#include <array>

namespace {

// The closing colour tags share one effect, because colours do not nest: in "[RD]a[GR]b[/GR]c" the
// c is in the sender's colour, not red.
enum class Effect : uint8_t
{
    ItalicOn,
    ItalicOff,
    BoldOn,
    BoldOff,
    UnderlineOn,
    UnderlineOff,
    FixedFont,
    TextFont,
    Green,
    Red,
    Blue,
    SenderColour
};

struct Tag
{
    const char* text; // upper case
    int length;
    Effect effect;
};

// Each length must equal that of its text, since matchesAt reads that many characters. No tag is
// the beginning of another, so their order does not matter.
constexpr std::array<Tag, 14> tags{{
    {"[I]", 3, Effect::ItalicOn},
    {"[/I]", 4, Effect::ItalicOff},
    {"[B]", 3, Effect::BoldOn},
    {"[/B]", 4, Effect::BoldOff},
    {"[U]", 3, Effect::UnderlineOn},
    {"[/U]", 4, Effect::UnderlineOff},
    {"[P]", 3, Effect::FixedFont},
    {"[/P]", 4, Effect::TextFont},
    {"[GR]", 4, Effect::Green},
    {"[/GR]", 5, Effect::SenderColour},
    {"[RD]", 4, Effect::Red},
    {"[/RD]", 5, Effect::SenderColour},
    {"[BL]", 4, Effect::Blue},
    {"[/BL]", 5, Effect::SenderColour},
}};

// Red is in the lowest byte: 32768 is 0x8000, a green of 128, and 16711680 is 0xFF0000, a full
// blue.
constexpr int32_t green = 32768;
constexpr int32_t red = 255;
constexpr int32_t blue = 16711680;

// Case is folded for ASCII letters only: every tag and code is ASCII, and a wider
// upper-casing would let characters such as U+0131 (dotless i) pass for a tag letter.
char16_t upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? char16_t(u - (u'a' - u'A')) : u;
}

bool matchesAt(QStringView text, qsizetype at, const char* upper, int length)
{
    // Tested first so that the loop cannot read past the end: "[B" at the end of a line is no tag.
    if (text.size() - at < length) return false;
    for (int k = 0; k < length; ++k)
        if (upperAscii(text[at + k]) != char16_t(upper[k])) return false;
    return true;
}

const Tag* tagAt(QStringView text, qsizetype at)
{
    for (const Tag& tag : tags)
        if (matchesAt(text, at, tag.text, tag.length)) return &tag;
    return nullptr;
}

const Emoticons::Code* codeAt(QStringView text, qsizetype at)
{
    // The first match in table order wins, so a code that begins with another one must stand
    // before it.
    for (const Emoticons::Code& code : Emoticons::codes)
        if (matchesAt(text, at, code.text, code.length)) return &code;
    return nullptr;
}

void apply(Effect effect, MarkupStyle& state, int32_t senderColour)
{
    switch (effect) {
    case Effect::ItalicOn:
        state.italic = true;
        break;
    case Effect::ItalicOff:
        state.italic = false;
        break;
    case Effect::BoldOn:
        state.bold = true;
        break;
    case Effect::BoldOff:
        state.bold = false;
        break;
    case Effect::UnderlineOn:
        state.underline = true;
        break;
    case Effect::UnderlineOff:
        state.underline = false;
        break;
    case Effect::FixedFont:
        state.fontName = MarkupScanner::fixedFontName();
        break;
    case Effect::TextFont:
        state.fontName = MarkupScanner::textFontName();
        break;
    case Effect::Green:
        state.colour = green;
        break;
    case Effect::Red:
        state.colour = red;
        break;
    case Effect::Blue:
        state.colour = blue;
        break;
    case Effect::SenderColour:
        state.colour = senderColour;
        break;
    }
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Collects the printed characters into runs. Characters printed one after another in the
// source are copied as one slice, so a line without markup costs a single copy.
class RunBuilder
{
public:
    RunBuilder(QStringView text, QList<MarkupRun>& out) : text_(text), out_(out) {}

    // Only notes that a tag was seen; put() compares the styles at the next printed character.
    // Tags that cancel out therefore split nothing: "a[B][/B]b" gives the single run "ab".
    void styleChanged() { styleChanged_ = true; }

    void put(qsizetype at, const MarkupStyle& state)
    {
        if (styleChanged_) {
            if (open_ && run_.style != state) flush();
            styleChanged_ = false;
        }
        if (!open_) {
            run_ = MarkupRun{MarkupRun::Kind::Text, QString(), Emoticon::Smile, state};
            open_ = true;
            sliceStart_ = sliceEnd_ = at;
        }
        // A gap in the source, left by a tag, ends the slice but not the run.
        if (at != sliceEnd_) {
            appendSlice();
            sliceStart_ = at;
            sliceEnd_ = at;
        }
        ++sliceEnd_;
    }

    void picture(const Emoticons::Code& code, qsizetype at, const MarkupStyle& state)
    {
        // The text before the picture must reach the list first, or the order of the line would be
        // lost.
        flush();
        out_.append(
            MarkupRun{MarkupRun::Kind::Picture, text_.mid(at, code.length).toString(), code.picture, state});
    }

    void flush()
    {
        if (!open_) return;
        appendSlice();
        open_ = false;
        if (!run_.text.isEmpty()) out_.append(std::move(run_));
        run_ = MarkupRun();
    }

private:
    void appendSlice()
    {
        if (sliceEnd_ > sliceStart_) run_.text.append(text_.mid(sliceStart_, sliceEnd_ - sliceStart_));
        sliceStart_ = sliceEnd_;
    }

    QStringView text_;
    QList<MarkupRun>& out_;
    MarkupRun run_;
    bool open_ = false;
    bool styleChanged_ = false;
    qsizetype sliceStart_ = 0;
    qsizetype sliceEnd_ = 0;
};

} // namespace

QColor MarkupStyle::qColor() const
{
    // Unsigned, so that a negative colour also splits into bytes: -1 gives 255, 255, 255.
    const auto v = static_cast<uint32_t>(colour);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QTextCharFormat MarkupStyle::charFormat() const
{
    QTextCharFormat format;
    format.setFontFamilies({fontName});
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    format.setForeground(qColor());
    return format;
}

namespace MarkupScanner {

QString textFontName()
{
    return QStringLiteral("MS Sans Serif");
}

QString fixedFontName()
{
    return QStringLiteral("Courier New");
}

QString trimBlanks(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

int32_t colourPrefixValue(QStringView message)
{
    // Like the classic leading-number reading: blanks anywhere are skipped, an optional
    // sign, then decimal digits up to the first other character.
    const QStringView field = message.left(8);
    int32_t value = 0;
    bool negative = false;
    bool started = false;
    for (QChar c : field) {
        if (isBlank(c)) continue;
        // A sign counts only before the first digit or other sign: "-12" gives -12, while "5-3"
        // stops at the sign and gives 5.
        if (!started && (c == u'+' || c == u'-')) {
            negative = c == u'-';
            started = true;
            continue;
        }
        if (c < u'0' || c > u'9') break;
        started = true;
        value = value * 10 + (c.unicode() - u'0'); // at most 8 digits: no overflow
    }
    return negative ? -value : value;
}

// The colour takes up exactly 8 characters: "255     Hello" gives 255 and "Hello". A message of 8
// characters or fewer leaves the text empty.
ChatLineFields splitChatLine(const QString& nameField, const QString& message)
{
    return {trimBlanks(nameField), colourPrefixValue(message), message.mid(8)};
}

MarkupStyle initialStyle(int32_t senderColour, bool whisper)
{
    return MarkupStyle{textFontName(), senderColour, whisper, false, false};
}

MarkupRun senderPrefix(const QString& sender, int32_t senderColour, bool whisper, const QString& chatFontName)
{
    // The name goes into the run as it is, without a scan, so a tag in a sender's name is shown as
    // plain characters.
    return MarkupRun{MarkupRun::Kind::Text, QStringLiteral("\r\n") + sender + u'>', Emoticon::Smile,
                     MarkupStyle{chatFontName, senderColour, whisper, false, false}};
}

QList<MarkupRun> scan(QStringView text, int32_t senderColour, bool whisper, bool useEmoticons)
{
    QList<MarkupRun> runs;
    scanInto(text, initialStyle(senderColour, whisper), useEmoticons, runs);
    return runs;
}

void scanInto(QStringView text, const MarkupStyle& start, bool useEmoticons, QList<MarkupRun>& out)
{
    // A tag applies and the character after it is printed untested, unless it is "[",
    // which is tested again (so tags in a row all apply). A code inserts its picture and
    // the character after it is always printed untested. Everything else is printed.
    const qsizetype length = text.size();
    MarkupStyle state = start;
    RunBuilder runs(text, out);
    qsizetype p = 0;
    while (p < length) {
        const QChar c = text[p];
        if (c == u'[') {
            if (const Tag* tag = tagAt(text, p)) {
                // The start colour serves as the sender's colour, to which the closing colour tags
                // return.
                apply(tag->effect, state, start.colour);
                runs.styleChanged();
                p += tag->length;
                // In "[B][I]x[/B]y" the second tag is reached by this jump, so x is bold and
                // italic; y follows "[/B]" and is only italic.
                if (p < length && text[p] == u'[') continue;
                if (p < length) runs.put(p, state);
                ++p;
                continue;
            }
        } else if (useEmoticons && (c == u':' || c == u';' || c == u'<')) {
            // Codes are looked up only at these three characters, so a code that starts with
            // another one would never be found.
            if (const Emoticons::Code* code = codeAt(text, p)) {
                runs.picture(*code, p, state);
                p += code->length;
                // Even a "[" is printed here, so a tag directly after a picture appears as text.
                if (p < length) runs.put(p, state);
                ++p;
                continue;
            }
        }
        runs.put(p, state);
        ++p;
    }
    runs.flush();
}

} // namespace MarkupScanner
