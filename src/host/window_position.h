#pragma once
// Where the main window may be placed when it comes back at its stored position: a position off
// every screen (a monitor unplugged since the last run) moves onto the primary screen.

#include <QList>
#include <QRect>

namespace tavy {

// `window` itself when its title-bar corner lies on one of `screens` (their available areas),
// else the same size moved to the top left of `primary`'s available area.
QRect onSomeScreen(const QRect& window, const QList<QRect>& screens, const QRect& primary);

} // namespace tavy
