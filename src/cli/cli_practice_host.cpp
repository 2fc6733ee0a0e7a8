/*
 * Answers the practice's questions about its surroundings by passing them on to the settings model
 * or its device survey, read afresh at each call.
 */
#include "cli/cli_practice_host.h"

#include "practice/rand_pick.h"
#include "settings/settings_model.h"

namespace tavy {

CliPracticeHost::CliPracticeHost(const SettingsModel& settings, PracticeChannel& timeline,
                                 PracticeOutputs& outputs, PracticeText& text, KeySource* keyboard)
    : m_settings(settings), m_timeline(timeline), m_outputs(outputs), m_text(text),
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

int CliPracticeHost::GetRandom(int n) {
    // The tavy:: prefix picks the free function; without it the member would call itself
    // endlessly.
    return tavy::GetRandom(n);
}

} // namespace tavy
