#pragma once
// A virtual SDL joystick with two buttons, attached for one test.

#include "platform/sdl_joystick_keys.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace tavy {

class VirtualJoystick : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void press(int button, bool down);
    void detach();

    SdlJoystickSubsystem sdl;
    int index = -1; // the SDL device index: the joystick's id
    SDL_Joystick* handle = nullptr;

private:
    bool m_attached = false;
};

} // namespace tavy
