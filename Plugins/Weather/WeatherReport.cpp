#include "WeatherReport.h"

#include "PluginText.h"
#include "ReplyDatagram.h"

namespace {

// The next "<" at or after a position, for positions that only grow: each part of the text
// is searched once however many markers share it.
class NextOpen
{
public:
    explicit NextOpen(const QString& text) : text_(text) {}
    qsizetype from(qsizetype pos)
    {
        if (!known_ || pos < asked_ || (found_ >= 0 && pos > found_)) {
            found_ = text_.indexOf(u'<', pos);
            known_ = true;
        }
        asked_ = pos;
        return found_;
    }

private:
    const QString& text_;
    bool known_ = false;
    qsizetype asked_ = 0;
    qsizetype found_ = -1;
};

} // namespace

QByteArray Weather_Request(const QString& zipCode)
{
    return "/weather/detail/" + PluginText::encodeUrlPart(zipCode);
}

void Parse_Weather_Report(const QString& webPage, const ReportSink& send)
{
    if (webPage.contains(QLatin1String("Sorry, the page you requested"))) {
        send(QStringLiteral("No such zip code found"), false);
        send(QStringLiteral("      "), true);
        return;
    }
    // The report's title stands far into the page: the first 9999 characters are not searched.
    const qsizetype j = webPage.indexOf(QLatin1String("sectionTitle"), 9999);
    if (j < 0) {
        send(QStringLiteral("Sorry, no weather report found"), false);
        send(QStringLiteral("      "), true);
        return;
    }
    const qsizetype tableEnd = webPage.indexOf(QLatin1String("</TABLE>"), j);
    if (tableEnd < 0) return;
    const QString kept = webPage.mid(j, tableEnd - j + 1); // ends with that "<"

    // The title: the first text after a ">" that is not empty.
    qsizetype itemStart = 0;
    bool titled = false;
    for (qsizetype g = kept.indexOf(u'>'); g >= 0; g = kept.indexOf(u'>', g + 1)) {
        itemStart = g + 1;
        const qsizetype lt = kept.indexOf(u'<', g + 1);
        if (lt > g + 1) {
            const QString title = QStringLiteral("Weather report for ") + kept.mid(g + 1, lt - (g + 1));
            // Like an item, a title too long for any datagram is not sent; the items still are.
            if (title.size() <= Max_Reply_Text) send(title, false);
            itemStart = lt + 4;
            titled = true;
            break;
        }
    }
    if (!titled) itemStart = kept.lastIndexOf(u'>') + 1;

    NextOpen labelEnd(kept);
    NextOpen valueEnd(kept);
    for (qsizetype k = kept.indexOf(QLatin1String("bodyText"), itemStart); k >= 0;
         k = kept.indexOf(QLatin1String("bodyText"), k + 1)) {
        const qsizetype labelAt = k + 13;
        const qsizetype l = labelEnd.from(labelAt);
        if (l < 0) break; // no "<" further on: no later marker gives a line either
        const qsizetype valueAt = l + 10;
        const qsizetype v = valueEnd.from(valueAt);
        const qsizetype labelLength = l - labelAt;
        const qsizetype valueLength = v < 0 ? 0 : v - valueAt;
        if (labelLength + 1 + valueLength > Max_Reply_Text) continue;
        send(kept.mid(labelAt, labelLength) + u' ' + kept.mid(valueAt, valueLength), false);
    }
}
