/*
 * Covers onSomeScreen, which leaves a window alone while enough of it shows on one of the screens
 * and otherwise moves it, size unchanged, to the primary area's top left corner.
 */
#include "host/window_position.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

TEST(OnSomeScreen, keepsAWindowThatCanBeGrabbed_andBringsBackOneOffEveryScreen) {
    const QRect primary(0, 0, 1920, 1050);
    const QList<QRect> screens{primary, QRect(1920, 0, 1280, 1024)};
    const QRect on_second(2000, 100, 634, 478);
    EXPECT_EQ(onSomeScreen(on_second, screens, primary), on_second);
    // Reaches from x = -300 to 333, so its right part still shows.
    const QRect half_off(-300, 500, 634, 478);
    EXPECT_EQ(onSomeScreen(half_off, screens, primary), half_off);
    EXPECT_EQ(onSomeScreen(QRect(3500, 200, 634, 478), screens, primary), QRect(0, 0, 634, 478));
    EXPECT_EQ(onSomeScreen(QRect(100, -600, 634, 478), screens, primary), QRect(0, 0, 634, 478));
}

} // namespace
} // namespace tavy
