#pragma once
// An SDL2 audio output device: float stereo at a fixed rate, filled by a renderer in SDL's
// callback. Only SDL's audio subsystem is started (SDL_INIT_AUDIO).
//
// Threads: open, start, failed and destruction on one ordinary thread; the renderer runs on SDL's
// audio thread and must not allocate, lock or block.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavy {

class SdlAudioDevice {
public:
    class Renderer {
    public:
        virtual ~Renderer() = default;
        // Audio thread: fills `frames` interleaved stereo frames (full scale +-1.0).
        virtual void renderAudio(float* stereo, int frames) noexcept = 0;
    };

    // The names of the output devices in SDL's enumeration order; nullopt when the audio subsystem
    // cannot be started or cannot list its devices.
    static std::optional<std::vector<std::string>> outputDeviceNames();

    // Opens output device `index` (0 = the system's default, k >= 1 = entry k - 1 of
    // outputDeviceNames()) at `rate_hz` with `period_frames` frames per callback, paused. Returns
    // null and a reason in `error` when it cannot be opened.
    static std::unique_ptr<SdlAudioDevice> open(int index, int rate_hz, int period_frames,
                                                Renderer& renderer, std::string& error);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Starts the callbacks.
    void start();
    // True once the device has stopped by itself (unplugged, or its driver failed).
    bool failed() const;
    // Frames per callback as opened.
    int periodFrames() const { return m_period_frames; }
    // True for a driver with no clock of its own, which takes each period when its callback runs
    // after sleeping a period's time (SDL's "disk" and "dummy").
    bool pacedByCallbacks() const { return m_paced_by_callbacks; }

private:
    SdlAudioDevice(unsigned device_id, int period_frames, bool paced_by_callbacks);

    unsigned m_device_id;
    int m_period_frames;
    bool m_paced_by_callbacks;
};

} // namespace tavy
