#include "cli/cli_practice_host.h"

#include "practice/rand_pick.h"
#include "settings/settings_model.h"
#include "sound/tone_output_factory.h"

namespace tavy {

CliPracticeHost::CliPracticeHost(const SettingsModel& settings, CliTimeline& timeline,
                                 MessageSink& output_messages, AudioSystem& audio,
                                 const Clock& clock, SpeakerDevice speaker, PracticeText& text,
                                 KeySource* keyboard)
    : m_settings(settings), m_timeline(timeline), m_output_messages(output_messages),
      m_audio(audio), m_clock(clock), m_speaker(std::move(speaker)), m_text(text),
      m_keyboard(keyboard) {}

int CliPracticeHost::setting(SettingId id) const {
    return m_settings.value(id);
}

std::string CliPracticeHost::settingText(SettingId id) const {
    return m_settings.text(id);
}

int CliPracticeHost::JoyCount() const {
    return m_settings.survey().JoyCount;
}

std::unique_ptr<ToneOutput> CliPracticeHost::makeToneOutput(const ToneParams& params) {
    return tavy::makeToneOutput(params,
                                {m_audio, m_clock, m_speaker, m_output_messages, &m_timeline});
}

int CliPracticeHost::GetRandom(int n) {
    return tavy::GetRandom(n);
}

} // namespace tavy
