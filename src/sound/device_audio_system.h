#pragma once
// The real AudioSystem: an SDL2 output device running the shared mixer in its callback.
//
// Threads: openDevice, closeDevice and destruction on the practice thread; renderAudio on SDL's
// audio thread (lock-free, no allocation: the mixer and the frame clock are all it touches).

#include "engine/clock.h"
#include "engine/message_sink.h"
#include "platform/sdl_audio_device.h"
#include "sound/audio_system.h"
#include "sound/frame_clock.h"
#include "sound/mixer.h"

#include <memory>
#include <optional>

namespace tavy {

class DeviceAudioSystem final : public AudioSystem, private SdlAudioDevice::Renderer {
public:
    // Frames per callback: 256 frames are 11.6 ms at 22050 Hz.
    static constexpr int kPeriodFrames = 256;
    // How long after its clock time a command sounds: one period, plus room for the callbacks'
    // jitter on a busy machine.
    static constexpr TimeNs kLatencyNs = 18 * kNsPerMs;

    DeviceAudioSystem(const Clock& clock, MessageSink& messages);
    ~DeviceAudioSystem() override;

    Mixer* openDevice(int index) override;
    void closeDevice() override;

private:
    void renderAudio(float* stereo, int frames) noexcept override;
    // Reports, once, a device that stopped while open.
    void reportFailure();
    void close();

    const Clock& m_clock;
    MessageSink& m_messages;
    int m_open_count = 0; // the device is open while this is above 0
    // Made afresh at every opening, before the device starts, and used by its callback.
    std::unique_ptr<Mixer> m_mixer;
    std::optional<FrameClock> m_frame_clock;
    std::unique_ptr<SdlAudioDevice> m_device;
    bool m_failure_reported = false;
};

} // namespace tavy
