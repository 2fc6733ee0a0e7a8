// Joystick keys on their poller thread, driven through a virtual SDL joystick.

#include "common/process_threads_support.h"
#include "platform/sdl_joystick_keys.h"
#include "platform/virtual_joystick_support.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace tavy {
namespace {

// Waits for the poller to see the contacts (it looks every kPollMs); the limit only keeps a broken
// poller from hanging the test.
bool waitForContacts(SdlJoystickKeys& keys, int contacts) {
    for (int i = 0; i < 10'000; ++i) {
        if (keys.readKey() == contacts) return true;
        SDL_Delay(1);
    }
    return false;
}

TEST_F(VirtualJoystick, buttonOneIsTheDot_buttonTwoTheDash_fromTheStartOn) {
    const int threads = test::processThreadCount();
    SdlJoystickKeys keys(index);
    ASSERT_TRUE(keys.opened());
    press(0, true);
    // Opened, but nobody polls it yet.
    EXPECT_EQ(test::processThreadCount(), threads);
    EXPECT_EQ(keys.readKey(), 0);
    keys.start();
    EXPECT_TRUE(waitForContacts(keys, KEY_DOT));
    press(1, true);
    EXPECT_TRUE(waitForContacts(keys, KEY_DOT | KEY_DASH));
    press(0, false);
    EXPECT_TRUE(waitForContacts(keys, KEY_DASH));
    press(1, false);
    EXPECT_TRUE(waitForContacts(keys, 0));
}

TEST_F(VirtualJoystick, joystickThatGoesAway_givesNoContacts) {
    SdlJoystickKeys keys(index);
    keys.start();
    press(0, true);
    ASSERT_TRUE(waitForContacts(keys, KEY_DOT));
    detach();
    EXPECT_TRUE(waitForContacts(keys, 0));
}

} // namespace
} // namespace tavy
