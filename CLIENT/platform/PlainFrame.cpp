#include "platform/PlainFrame.h"

#include "platform/WindowStates.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace PlainFrame {
namespace {
// Those that take a toolbar window for a normal one in all else, and its buttons only from its type.
bool buttonsFollowTheTypeOnly(QWidget* window)
{
    const QString name = WindowStates::windowManagerName(window);
    return name == QLatin1String("KWin") || name == QLatin1String("Openbox");
}
} // namespace

void keep(QWidget* window)
{
    if (!window) return;
    // Fluxbox offers to maximise (and to take to the full screen) every window without a largest
    // size, whatever its Motif hints say: one that no screen reaches (Qt writes it as X's largest).
    if (window->maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        window->setMaximumSize(QWIDGETSIZE_MAX - 1, QWIDGETSIZE_MAX - 1);
    QPointer<QWidget> watched = window;
    WindowStates::beforeEachMap(window, [watched] {
        // Metacity leaves a toolbar window without a frame: it cannot be moved or sized at all.
        if (watched && buttonsFollowTheTypeOnly(watched)) WindowStates::setType(watched, "toolbar");
    });
}

} // namespace PlainFrame
