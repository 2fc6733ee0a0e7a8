/*
 * Answers the practice's requests from the settings and routes its output to the channel or the
 * live decoder. preparePractice decides once per practice which of the two shows the characters;
 * the sinks and streamBuilt follow that flag, so it must be set before they are called.
 * streamBuilt then starts the decoder, and streamFinished passes its summary on.
 */
#include "host/channel_practice_host.h"

#include "engine/tone_params.h"
#include "practice/rand_pick.h"
#include "practice/tone_thread.h"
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

void ChannelPracticeHost::preparePractice(int mode) {
    // The keyer's elements are timed by the program, and the code display shows the built-in
    // decoder's dots and dashes: only a straight key's characters are the hand's.
    m_live_decoding = mode == kModeSendPractice && setting(SettingId::SendDecoder) == 1 &&
                      setting(SettingId::DKMode) == 0 && setting(SettingId::DispMod) != 2;
}

ShowCharSink& ChannelPracticeHost::showCharSink() {
    if (m_live_decoding) return m_live;
    return m_channel;
}

KeyEdgeSink* ChannelPracticeHost::keyEdgeSink() {
    return m_live_decoding ? &m_live : nullptr;
}

void ChannelPracticeHost::streamBuilt(TimeNs t) {
    m_channel.setOrigin(t);
    if (!m_live_decoding) return;
    LiveDecoderSettings live;
    live.first_unit_ms = unitMsForSpeed(setting(SettingId::ToneSpdExe));
    live.wabun = (setting(SettingId::JMode) & 1) != 0;
    live.auto_switch = setting(SettingId::AMode) != 0;
    live.auto_cr_dots = autoCrDotsFor(setting(SettingId::SendAutoCR));
    // A failed start leaves m_live_decoding set, so m_live stays the sink and the message tells
    // the user why no keying appears.
    if (!m_live.start(live, t))
        m_channel.showMessage("適応デコーダのタイマーを開始できませんでした。"
                              "キー操作は表示されません。");
}

void ChannelPracticeHost::streamFinished(TimeNs t) {
    // Asks the decoder and not the flag, since its start may have failed.
    if (m_live.running()) m_channel.sendingTimed(m_live.finish(t));
}

int ChannelPracticeHost::GetRandom(int n) {
    // The qualifier picks the free function; unqualified, the member would call itself.
    return tavy::GetRandom(n);
}

} // namespace tavy
