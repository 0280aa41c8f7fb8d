#pragma once
// What a tooltip shows of its text: Qt draws it as rich text whenever it might be markup.

#include <QString>
#include <QTextDocument>

inline QString shownTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}
