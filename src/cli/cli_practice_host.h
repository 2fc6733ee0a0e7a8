#pragma once
// The practice thread's host in tavy-cli: settings from the loaded environment (with --set on top),
// the main window's calls through the CLI's timeline, tone outputs on the chosen audio system.
// No serial port or joystick is offered; the keyboard contacts come from a key script, if any.
//
// Thread contract: built and destroyed on the main thread; every PracticeHost call comes from the
// practice thread (see practice_host.h).

#include "host/practice_channel.h"
#include "host/practice_outputs.h"
#include "practice/practice_host.h"

namespace tavy {

class SettingsModel;

class CliPracticeHost final : public PracticeHost {
public:
    // `keyboard` may be null: no key contacts.
    CliPracticeHost(const SettingsModel& settings, PracticeChannel& timeline,
                    PracticeOutputs& outputs, PracticeText& text, KeySource* keyboard);

    int setting(SettingId id) const override;
    std::string settingText(SettingId id) const override;

    std::unique_ptr<SerialLines> OpenRsDev() override { return nullptr; }
    int GetJoyId() override { return -1; }
    int JoyCount() const override;
    KeySource* keyboardKeys() override { return m_keyboard; }
    KeySource* joystickKeys(int /*joy_id*/) override { return nullptr; }

    std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params) override {
        return m_outputs.makeToneOutput(params);
    }
    ShowCharSink& showCharSink() override { return m_timeline; }
    const PauseSource* pauseSource() override { return nullptr; } // nothing pauses a CLI run
    EngineTrace* engineTrace() override { return &m_timeline; }
    void streamBuilt(TimeNs t) override { m_timeline.setOrigin(t); }

    int GetRandom(int n) override;
    PracticeText& practiceText() override { return m_text; }

    void addMemoLine(std::string_view text) override { m_timeline.addMemoLine(text); }
    void setStatusPanel(int panel, std::string_view text) override {
        m_timeline.setStatusPanel(panel, text);
    }
    void showMessage(std::string_view text) override { m_timeline.showMessage(text); }

    void practiceDone() override { m_timeline.practiceDone(); }

private:
    const SettingsModel& m_settings;
    PracticeChannel& m_timeline;
    PracticeOutputs& m_outputs;
    PracticeText& m_text;
    KeySource* m_keyboard;
};

} // namespace tavy
