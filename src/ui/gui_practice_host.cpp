#include "ui/gui_practice_host.h"

#include "platform/serial_port.h"
#include "practice/tone_thread.h"
#include "settings/settings_model.h"

#include <utility>

namespace tavy {

GuiPracticeDevices::GuiPracticeDevices(PracticeView& view, EventWriter& events)
    : channel(clock, events, view, /*trace_output=*/false, Handoff::Block),
      outputs(PracticeOutputs::live(clock, channel, &channel)) {
    // The session's timeline holds many practices: each opens with its origin on the system's
    // clock, so they share one time axis with whatever else measured the session.
    events.writeMonotonicOrigins(clock.monotonicZero());
}

GuiPracticeHost::GuiPracticeHost(SettingsModel& settings, PracticeText& text, PracticeView& view,
                                 EventWriter& events, QObject* parent)
    : QObject(parent), GuiPracticeDevices(view, events),
      ChannelPracticeHost(settings, channel, *outputs, text, clock), m_settings(settings),
      m_wake(channel.wakeFd(), QSocketNotifier::Read) {
    connect(&m_wake, &QSocketNotifier::activated, this, [this] { applyPosts(); });
}

GuiPracticeHost::~GuiPracticeHost() {
    if (!m_thread) return;
    // The program is ending with a practice still running (the window normally waits for its
    // end): stop it, release every synchronous call, and take the posts until it has ended.
    m_thread->Terminate();
    channel.closeDown();
    m_wake.setEnabled(false);
    channel.consumeUntilDone({});
    m_thread.reset();
}

bool GuiPracticeHost::startPractice(int mode, std::function<void()> done) {
    if (m_thread) return false;
    m_done = std::move(done);
    preparePractice(mode);
    m_thread = std::make_unique<ToneThread>(mode, *this, clock);
    m_thread->start();
    return true;
}

void GuiPracticeHost::Terminate() {
    if (m_thread) m_thread->Terminate();
}

int GuiPracticeHost::PutKey(std::uint16_t key_code) {
    return m_thread ? m_thread->PutKey(key_code) : 0;
}

void GuiPracticeHost::applyPosts() {
    if (channel.applyReady()) threadDone();
}

void GuiPracticeHost::threadDone() {
    // The practice thread's last act was to post its end: joining it does not wait long.
    if (!m_thread) return;
    m_measured_ms = m_thread->MeasuredMs();
    m_thread.reset();
    if (auto done = std::exchange(m_done, nullptr)) done();
    emit practiceEnded();
}

std::unique_ptr<SerialLines> GuiPracticeHost::OpenRsDev() {
    // A position past the end of the list opens nothing: the practice reports no port.
    return tavy::OpenRsDev(m_settings.survey().serial_ports, m_settings.value(SettingId::RSDev));
}

int GuiPracticeHost::GetJoyId() {
    const StartupSurvey& survey = m_settings.survey();
    return tavy::GetJoyId(survey.JoyCount, survey.joy_entries, m_settings.value(SettingId::JoyDev));
}

int GuiPracticeHost::JoyCount() const {
    // A JoyDev position past the end of its list names no joystick: counted as none, so send
    // practice refuses with its "not connected" message instead of running without a key.
    const StartupSurvey& survey = m_settings.survey();
    if (tavy::GetJoyId(survey.JoyCount, survey.joy_entries, m_settings.value(SettingId::JoyDev)) <
        0)
        return 0;
    return survey.JoyCount;
}

KeySource* GuiPracticeHost::joystickKeys(int joy_id) {
    // On the practice thread, before the stream exists: the previous practice's joystick is no
    // longer read by anyone.
    m_joystick = std::make_unique<SdlJoystickKeys>(joy_id);
    m_joystick->start();
    return m_joystick->opened() ? m_joystick.get() : nullptr;
}

} // namespace tavy
