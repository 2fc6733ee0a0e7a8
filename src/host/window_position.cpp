#include "host/window_position.h"

namespace tavy {

QRect onSomeScreen(const QRect& window, const QList<QRect>& screens, const QRect& primary) {
    // The top strip is where the window is grabbed to move it: some of it must be reachable.
    const QRect grip(window.left(), window.top(), window.width(), 24);
    for (const QRect& screen : screens) {
        if (screen.intersects(grip)) return window;
    }
    return QRect(primary.topLeft(), window.size());
}

} // namespace tavy
