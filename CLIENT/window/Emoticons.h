#pragma once
// The eight emoticon pictures: the codes that stand for them in a chat line, their
// picture names, and their bitmaps, bundled as resources under ":/emoticons/".

#include <QImage>
#include <QSize>
#include <QString>
#include <QTextImageFormat>
#include <array>
#include <cstdint>
#include <optional>

enum class Emoticon : uint8_t
{
    Smile,
    Frown,
    Wink,
    Grin,
    Tongue,
    Laugh,
    Embarrassed,
    Jesus
};

namespace Emoticons {

// One code as typed in a line. Codes are matched without regard to the case of their
// letters, in the order of the table.
struct Code
{
    const char* text; // upper case
    int length;
    Emoticon picture;
};

inline constexpr std::array<Code, 8> codes{{
    {":)", 2, Emoticon::Smile},
    {":(", 2, Emoticon::Frown},
    {";)", 2, Emoticon::Wink},
    {":D", 2, Emoticon::Grin},
    {":P", 2, Emoticon::Tongue},
    {":O", 2, Emoticon::Laugh},
    {":E", 2, Emoticon::Embarrassed},
    {"<><", 3, Emoticon::Jesus},
}};

inline constexpr int count = 8;

// The picture name the renderer passes to Insert_Emoticon: "SMILE", ..., "JESUS".
QString pictureName(Emoticon picture);
// The picture of a name, compared exactly (upper case); none for a name not in the table.
std::optional<Emoticon> fromPictureName(const QString& whichIcon);

// ":/emoticons/smile.png" and so on.
QString resourcePath(Emoticon picture);
// The name under which a pane's document holds the picture ("qrc:/emoticons/smile.png").
QString resourceName(Emoticon picture);
// 13 x 12 pixels, the fish 22 x 12.
QSize pictureSize(Emoticon picture);

// The bitmap, loaded once from the resources; a null image when the resource is missing.
const QImage& image(Emoticon picture);
// What a QTextCursor inserts for the picture: the resource name and the picture's size.
// The document must hold the image under that name (QTextDocument::addResource; a cleared
// document drops it); QTextCursor::insertImage(image(p), resourceName(p)) does both at once.
QTextImageFormat imageFormat(Emoticon picture);

} // namespace Emoticons
