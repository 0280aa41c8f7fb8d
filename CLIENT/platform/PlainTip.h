#pragma once
// Tooltips take text that looks like markup as rich text (Qt::mightBeRichText); text from
// outside must show as it came.

#include <QString>

// The tooltip that shows `text` literally: as it is when Qt would not read it as markup,
// else escaped, its blanks and line breaks kept.
QString plainTip(const QString& text);
