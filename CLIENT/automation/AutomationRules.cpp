/*
 * Works out, from a rule's stored fields alone, whether a pass takes it, whether its count has run
 * out and whether the time of day lets it run, and turns typed text into a 16-bit interval.
 * Nothing here waits or launches: the caller counts a rule down, restarts it when due, asks for
 * the time window and then builds the launch request.
 */
#include "automation/AutomationRules.h"

#include "automation/PluginRequest.h"

#include <cmath>
#include <limits>

namespace AutomationRules {

bool takesInterval(const PluginRuleInfo& rule)
{
    return rule.AtInterval && rule.Enabled;
}

bool takesConnect(const PluginRuleInfo& rule)
{
    return rule.AtConnect && rule.Enabled;
}

bool countDown(PluginRuleInfo& rule)
{
    // A count of -32768 would wrap in 16 bits.
    const int32_t left = int32_t(rule.MinutesLeft) - 1;
    // A count of 2 becomes 1 and waits; 1 becomes 0 and is due. A count already at 0 or below is
    // due again on each call.
    if (left > 0) {
        rule.MinutesLeft = int16_t(left);
        return false;
    }
    rule.MinutesLeft = 0;
    return true;
}

void restartCountdown(PluginRuleInfo& rule)
{
    rule.MinutesLeft = rule.Interval;
}

bool timeWindowAllows(const PluginRuleInfo& rule, const QString& now)
{
    // Text order matches time order because both sides have two-digit hours. Both limits are
    // inclusive: with a NotAfter of "17:00" a rule still passes at 17:00 and is held back from
    // 17:01.
    if (!Trim_Blanks(rule.NotBefore).isEmpty() && now < rule.NotBefore) return false;
    if (!Trim_Blanks(rule.NotAfter).isEmpty() && now > rule.NotAfter) return false;
    return true;
}

QString request(const PluginRuleInfo& rule)
{
    return rule.PluginName + u' ' + rule.PluginData;
}

bool Is_Military_Time(const QString& text)
{
    // Tested first, so that at(2) below has a character to read.
    if (text.size() != 5) return false;
    const QString hours = text.left(2);
    const QString minutes = text.right(2);
    return hours >= QLatin1String("00") && hours <= QLatin1String("24") && text.at(2) == u':' &&
           minutes >= QLatin1String("00") && minutes <= QLatin1String("59");
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The leading number of a text: blanks anywhere in it are passed over, then an optional sign,
// digits, a decimal point and an exponent ("E" or "D"); "&H" and "&O" introduce hexadecimal
// and octal whole numbers.
double leadingNumber(const QString& text)
{
    QString t;
    for (QChar c : text)
        if (!isBlank(c)) t += c;
    qsizetype i = 0;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        // "&H1F" gives 31 and "&O17" gives 15. The result has no sign: "&HFFFF" is 65535, which
        // intervalValue then refuses.
        const int base = t.at(1).toUpper() == u'H' ? 16 : 8;
        double v = 0;
        for (i = 2; i < t.size(); ++i) {
            bool ok = false;
            const int d = QString(t.at(i)).toInt(&ok, base);
            if (!ok) break;
            v = v * base + d;
        }
        return v;
    }
    QString number;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) number += t.at(i++);
    bool digits = false;
    while (i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9') {
        number += t.at(i++);
        digits = true;
    }
    if (i < t.size() && t.at(i) == u'.') {
        number += t.at(i++);
        while (i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9') {
            number += t.at(i++);
            digits = true;
        }
    }
    if (!digits) return 0;
    if (i < t.size() && (t.at(i).toUpper() == u'E' || t.at(i).toUpper() == u'D')) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < t.size() && (t.at(j) == u'+' || t.at(j) == u'-')) exponent += t.at(j++);
        const qsizetype firstDigit = j;
        while (j < t.size() && t.at(j).unicode() >= u'0' && t.at(j).unicode() <= u'9')
            exponent += t.at(j++);
        if (j > firstDigit) number += exponent;
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A number too large for a double, such as "1E999", fails to convert; infinity makes
    // intervalValue return nothing.
    return ok ? v : std::numeric_limits<double>::infinity();
}

} // namespace

std::optional<int16_t> intervalValue(const QString& text)
{
    const double rounded = std::nearbyint(leadingNumber(text)); // the default mode: halves to even
    // Tested after rounding and before the cast, which is undefined out of range: 32767.4 fits as
    // 32767, 32767.5 rounds to 32768 and gives nothing.
    if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return int16_t(rounded);
}

} // namespace AutomationRules
