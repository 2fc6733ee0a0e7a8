#pragma once
// An SDL2 audio output device: float stereo at a fixed rate, filled by a renderer in SDL's
// callback. Only SDL's audio subsystem is started (SDL_INIT_AUDIO).
//
// Threads: open, start, failed and destruction on one ordinary thread; the renderer runs on SDL's
// audio thread and must not allocate, lock or block.

#include "platform/audio_device.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavy {

class SdlAudioDevice final : public AudioDevice {
public:
    // The names of the output devices in SDL's enumeration order; nullopt when the audio subsystem
    // cannot be started or cannot list its devices.
    static std::optional<std::vector<std::string>> outputDeviceNames();

    // Opens output device `index` (0 = the system's default, k >= 1 = entry k - 1 of
    // outputDeviceNames()) at `rate_hz` with `period_frames` frames per callback, paused. Returns
    // null and a reason in `error` when it cannot be opened.
    static std::unique_ptr<SdlAudioDevice> open(int index, int rate_hz, int period_frames,
                                                Renderer& renderer, std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void start() override;
    bool failed() const override;
    int periodFrames() const override { return m_period_frames; }
    // SDL's "disk" and "dummy" drivers.
    bool pacedByCallbacks() const override { return m_paced_by_callbacks; }

private:
    SdlAudioDevice(unsigned device_id, int period_frames, bool paced_by_callbacks);

    unsigned m_device_id;
    int m_period_frames;
    bool m_paced_by_callbacks;
};

} // namespace tavy
