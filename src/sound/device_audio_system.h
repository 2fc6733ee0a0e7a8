#pragma once
// The real AudioSystem: an output device (a sound server's or SDL2's) running the shared mixer in
// its callback.
//
// Threads: openDevice, closeDevice and destruction on the practice thread; renderAudio on the
// device's audio thread (lock-free, no allocation: the mixer and the frame clock are all it
// touches).
//
// The device is opened with the output, half a second before the practice's first element, so
// its start-up (a sound server filling its whole buffer in a burst of callbacks) is over and the
// frame clock follows its steady pace before the first tone.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "platform/audio_device.h"
#include "sound/audio_system.h"
#include "sound/frame_clock.h"
#include "sound/mixer.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace tavy {

// Opens output device `index`: the default one on the user's sound server when one answers,
// else (and for every other index) SDL's.
std::unique_ptr<AudioDevice> openSystemAudioDevice(int index, int rate_hz, int period_frames,
                                                   AudioUse use, AudioDevice::Renderer& renderer,
                                                   std::string& error);

class DeviceAudioSystem final : public AudioSystem, private AudioDevice::Renderer {
public:
    // Frames per callback for what is listened to: 256 frames are 11.6 ms at 22050 Hz.
    static constexpr int kPeriodFrames = 256;
    // How long after its clock time a command sounds: one period, plus room for the callbacks'
    // jitter on a busy machine.
    static constexpr TimeNs kLatencyNs = 18 * kNsPerMs;
    // The same for a tone that follows the key, where every ms is heard as the key's delay: half
    // the period (5.8 ms), and less room; an edge that comes late all the same sounds at once and
    // the rest of the practice keeps the latency it added.
    static constexpr int kKeyPeriodFrames = 128;
    static constexpr TimeNs kKeyLatencyNs = 8 * kNsPerMs;

    // `trace` (may be null) is told, when the device closes, how often and by how much late
    // commands made the latency grow ("out" op "latency": steps, microseconds in all), and how
    // often the output ran dry ("out" op "underflow": times, and the microseconds the device kept
    // queued when it opened and when it closed).
    // `open_device` opens the device (the system's by default).
    DeviceAudioSystem(const Clock& clock, MessageSink& messages, EngineTrace* trace = nullptr,
                      AudioDeviceOpener open_device = openSystemAudioDevice);
    ~DeviceAudioSystem() override;

    void prepareFor(AudioUse use) override { m_use = use; }
    Mixer* openDevice(int index) override;
    void playOut() override;
    void closeDevice() override;

private:
    void renderAudio(float* stereo, int frames) noexcept override;
    // Reports, once, a device that stopped while open.
    void reportFailure();
    void reportLatencySteps();
    void reportUnderflows();
    void close();

    const Clock& m_clock;
    MessageSink& m_messages;
    EngineTrace* m_trace;
    AudioDeviceOpener m_open_device;
    AudioUse m_use = AudioUse::Listening; // for the next opening
    TimeNs m_latency_ns = kLatencyNs;     // of the open device
    TimeNs m_opened_queued_ns = 0;        // what the open device queued when it opened
    int m_open_count = 0;                 // the device is open while this is above 0
    // Made afresh at every opening, before the device starts, and used by its callback.
    std::unique_ptr<Mixer> m_mixer;
    std::optional<FrameClock> m_frame_clock;
    std::unique_ptr<AudioDevice> m_device;
    // The open device as its callback sees it: set before it starts, alive until it has stopped.
    AudioDevice* m_render_device = nullptr;
    // Set once the device has started: its callback then draws the frame clock's line afresh.
    std::atomic<bool> m_clock_afresh{false};
    bool m_failure_reported = false;
};

} // namespace tavy
