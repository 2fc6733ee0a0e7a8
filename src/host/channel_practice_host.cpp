#include "host/channel_practice_host.h"

#include "practice/rand_pick.h"
#include "settings/settings_model.h"

namespace tavy {

int ChannelPracticeHost::setting(SettingId id) const {
    return m_settings.value(id);
}

std::string ChannelPracticeHost::settingText(SettingId id) const {
    return m_settings.text(id);
}

int ChannelPracticeHost::JoyCount() const {
    return m_settings.survey().JoyCount;
}

int ChannelPracticeHost::GetRandom(int n) {
    return tavy::GetRandom(n);
}

} // namespace tavy
