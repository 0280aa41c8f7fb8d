#include "platform/InterfaceFont.h"

#include <QApplication>
#include <QFont>

namespace InterfaceFont {

void apply()
{
    QFont f = QApplication::font();
    // Condensed first: its advance widths are the closest to the small dialog face
    // the layouts were measured with; the others only when it is missing.
    f.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    f.setPointSizeF(8.25);
    QApplication::setFont(f);
}

} // namespace InterfaceFont
