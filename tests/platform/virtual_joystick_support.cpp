/*
 * Gives each test an attached and opened virtual SDL game controller, and closes and detaches it
 * afterwards.
 */
#include "platform/virtual_joystick_support.h"

namespace tavy {

void VirtualJoystick::SetUp() {
    ASSERT_TRUE(sdl.started()) << SDL_GetError();
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Set before the open, so that TearDown detaches the device even when opening it fails.
    m_attached = true;
    handle = SDL_JoystickOpen(index);
    ASSERT_NE(handle, nullptr) << SDL_GetError();
}

void VirtualJoystick::TearDown() {
    if (handle != nullptr) SDL_JoystickClose(handle);
    detach();
}

void VirtualJoystick::press(int button, bool down) {
    SDL_JoystickSetVirtualButton(handle, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualJoystick::detach() {
    // The flag keeps TearDown from detaching again after a test has done so.
    if (m_attached) SDL_JoystickDetachVirtual(index);
    m_attached = false;
}

} // namespace tavy
