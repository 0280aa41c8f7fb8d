#include "window/Emoticons.h"

namespace {

struct Picture
{
    Emoticon picture;
    const char* name; // picture name, as the renderer passes it
    const char* file; // file under :/emoticons/
    int width;
    int height;
};

// In the order in which picture names are looked up.
constexpr std::array<Picture, Emoticons::count> pictures{{
    {Emoticon::Wink, "WINK", "wink.png", 13, 12},
    {Emoticon::Smile, "SMILE", "smile.png", 13, 12},
    {Emoticon::Frown, "FROWN", "frown.png", 13, 12},
    {Emoticon::Grin, "GRIN", "grin.png", 13, 12},
    {Emoticon::Tongue, "TONGUE", "tongue.png", 13, 12},
    {Emoticon::Laugh, "LAUGH", "laugh.png", 13, 12},
    {Emoticon::Embarrassed, "EMBARRASSED", "embarrassed.png", 13, 12},
    {Emoticon::Jesus, "JESUS", "jesus.png", 22, 12},
}};

const Picture& pictureOf(Emoticon picture)
{
    for (const Picture& p : pictures)
        if (p.picture == picture) return p;
    return pictures[1]; // unreachable for a valid enumerator
}

} // namespace

namespace Emoticons {

QString pictureName(Emoticon picture)
{
    return QString::fromLatin1(pictureOf(picture).name);
}

std::optional<Emoticon> fromPictureName(const QString& whichIcon)
{
    for (const Picture& p : pictures)
        if (whichIcon == QLatin1String(p.name)) return p.picture;
    return std::nullopt;
}

QString resourcePath(Emoticon picture)
{
    return QStringLiteral(":/emoticons/") + QLatin1String(pictureOf(picture).file);
}

QString resourceName(Emoticon picture)
{
    return QStringLiteral("qrc") + resourcePath(picture);
}

QSize pictureSize(Emoticon picture)
{
    const Picture& p = pictureOf(picture);
    return {p.width, p.height};
}

const QImage& image(Emoticon picture)
{
    // Loaded on first use; a chat line with pictures costs no file access afterwards.
    static std::array<std::optional<QImage>, count> cache;
    std::optional<QImage>& slot = cache[static_cast<size_t>(picture) % count];
    if (!slot) slot = QImage(resourcePath(picture));
    return *slot;
}

QTextImageFormat imageFormat(Emoticon picture)
{
    const QSize size = pictureSize(picture);
    QTextImageFormat format;
    format.setName(resourceName(picture));
    format.setWidth(size.width());
    format.setHeight(size.height());
    return format;
}

} // namespace Emoticons
