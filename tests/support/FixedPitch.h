#pragma once
// Whether a font is fixed pitch, measured: a few unlike characters take one advance in it.
// Qt's own fixed-pitch flag is not read: it follows the spacing the face declares, and
// faces whose glyphs all share one advance (a few wide symbols aside) can declare none.
// A character format taken from a document has its font resolved against the document's
// default font already, so its font() is the one its text is drawn in.

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>
#include <gtest/gtest.h>

inline ::testing::AssertionResult isFixedPitch(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString sample = QStringLiteral("iWm. ");
    const qreal first = metrics.horizontalAdvance(sample[0]);
    bool same = first > 0;
    QString advances;
    for (const QChar c : sample) {
        const qreal advance = metrics.horizontalAdvance(c);
        same = same && qAbs(advance - first) < 0.01;
        advances += QStringLiteral(" '%1' %2").arg(c).arg(advance);
    }
    ::testing::AssertionResult result = same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    return result << QFontInfo(font).family().toStdString() << " advances" << advances.toStdString();
}
