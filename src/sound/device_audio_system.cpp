#include "sound/device_audio_system.h"

#include <string>

namespace tavy {

DeviceAudioSystem::DeviceAudioSystem(const Clock& clock, MessageSink& messages)
    : m_clock(clock), m_messages(messages) {}

DeviceAudioSystem::~DeviceAudioSystem() {
    close();
}

Mixer* DeviceAudioSystem::openDevice(int index) {
    if (m_device) {
        // One output at a time uses the device (the built-in synthesizer shares the WAVE one).
        reportFailure();
        ++m_open_count;
        return m_mixer.get();
    }
    m_mixer = std::make_unique<Mixer>();
    std::string error;
    m_device = SdlAudioDevice::open(index, kMixerRateHz, kPeriodFrames, *this, error);
    if (!m_device) {
        m_mixer.reset();
        return nullptr;
    }
    m_frame_clock.emplace(m_device->periodFrames(), kLatencyNs,
                          m_device->pacedByCallbacks() ? DevicePacing::Callbacks
                                                       : DevicePacing::OwnClock);
    m_open_count = 1;
    m_failure_reported = false;
    m_device->start();
    return m_mixer.get();
}

void DeviceAudioSystem::closeDevice() {
    if (m_open_count == 0) return;
    reportFailure();
    if (--m_open_count == 0) close();
}

void DeviceAudioSystem::close() {
    m_device.reset(); // waits for a callback in progress
    m_mixer.reset();
    m_open_count = 0;
}

void DeviceAudioSystem::reportFailure() {
    if (m_failure_reported || !m_device || !m_device->failed()) return;
    m_failure_reported = true;
    m_messages.showMessage("オーディオデバイスが停止したため、音が出ていません。", "Error");
}

void DeviceAudioSystem::renderAudio(float* stereo, int frames) noexcept {
    const FrameMap map = m_frame_clock->onCallback(m_clock.now(), m_mixer->firstFrame());
    m_mixer->render(stereo, frames, map);
}

std::unique_ptr<AudioSystem> makeDeviceAudioSystem(const Clock& clock, MessageSink& messages) {
    return std::make_unique<DeviceAudioSystem>(clock, messages);
}

std::optional<std::vector<std::string>> listOutputDevices() {
    return SdlAudioDevice::outputDeviceNames();
}

} // namespace tavy
