#pragma once
// The web link under a click in a chat pane: a pure search over the pane's text and
// the caret position, with no widget behind it.

#include <QString>

namespace LinkFinder {

// The link that the caret at position caret (the number of characters before it) lies
// in or just after: a run that starts with "http://" (lower case, exactly) and ends
// before the next blank or line break. Neither search crosses a line break, and
// positions are as wide as the text. Empty when there is no link there.
QString linkAt(const QString& text, qsizetype caret);

} // namespace LinkFinder
