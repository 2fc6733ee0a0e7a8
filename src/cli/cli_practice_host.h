#pragma once
// The practice thread's host in tavy-cli: settings from the loaded environment (with --set on top),
// the main window's calls through the CLI's timeline, tone outputs on the chosen audio system.
// No serial port or joystick is offered; the keyboard contacts come from a key script, if any.
//
// Thread contract: built and destroyed on the main thread; every PracticeHost call comes from the
// practice thread (see practice_host.h).

#include "host/channel_practice_host.h"

namespace tavy {

class CliPracticeHost final : public ChannelPracticeHost {
public:
    // `keyboard` may be null: no key contacts.
    CliPracticeHost(const SettingsModel& settings, PracticeChannel& timeline,
                    PracticeOutputs& outputs, PracticeText& text, Clock& clock, KeySource* keyboard)
        : ChannelPracticeHost(settings, timeline, outputs, text, clock), m_keyboard(keyboard) {}

    std::unique_ptr<SerialLines> OpenRsDev() override { return nullptr; }
    int GetJoyId() override { return -1; }
    KeySource* keyboardKeys() override { return m_keyboard; }
    KeySource* joystickKeys(int /*joy_id*/) override { return nullptr; }
    const PauseSource* pauseSource() override { return nullptr; } // nothing pauses a CLI run

private:
    KeySource* m_keyboard;
};

} // namespace tavy
