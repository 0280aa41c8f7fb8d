#pragma once
// The interface font every window inherits: a narrow sans-serif face, so captions
// laid out at the designed twips fit their controls at the designed point size.

namespace InterfaceFont {
// Sets the application font's family (the windows set their own point size).
void apply();
} // namespace InterfaceFont
