#pragma once
// An audio output device: float stereo at a fixed rate, filled period by period by a renderer on
// the device's own audio thread. PulseAudioDevice (a sound server) and SdlAudioDevice (everything
// else) are the product's; tests put a fake behind it.
//
// Threads: start, failed and destruction on one ordinary thread; the renderer runs on the audio
// thread and must not allocate, lock or block. Destruction waits for a render in progress.

#include "engine/clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavy {

class AudioDevice {
public:
    class Renderer {
    public:
        virtual ~Renderer() = default;
        // Audio thread: fills `frames` interleaved stereo frames (full scale +-1.0).
        virtual void renderAudio(float* stereo, int frames) noexcept = 0;
    };

    virtual ~AudioDevice() = default;

    // Starts the callbacks.
    virtual void start() = 0;
    // Stops rendering and returns once what was rendered has been heard (a device that keeps
    // nothing queued beyond its callback returns at once).
    virtual void drain() {}
    // True once the device has stopped by itself (unplugged, or its driver failed).
    virtual bool failed() const = 0;
    // Frames per callback as opened.
    virtual int periodFrames() const = 0;
    // True for a driver with no clock of its own, which takes each period when its callback runs
    // after sleeping a period's time.
    virtual bool pacedByCallbacks() const = 0;

    static constexpr TimeNs kUnknownDelayNs = -1;
    // Audio thread, inside a render: how long until the first frame it renders is heard, as the
    // device measures it (less, where it says so, a steady latency behind its queue, which moves
    // no frame); kUnknownDelayNs when it cannot tell, and the callback's own time then stands for
    // the frame's.
    virtual TimeNs outputDelayNs() const noexcept { return kUnknownDelayNs; }
    // How much audio a device that measures its delay keeps queued ahead of the output, a steady
    // part of that delay. Audio thread; a device that ran dry may have deepened its queue since the
    // last render.
    virtual TimeNs queuedNs() const noexcept { return 0; }
    // How often the output ran dry while playing: each time a hole of silence was heard. Any
    // thread.
    virtual std::uint64_t underflows() const noexcept { return 0; }
};

// What a device's sound is for, which sets how much it keeps queued ahead of the output. What is
// listened to can wait behind a deep queue that rides out a late wake-up; a tone that follows the
// key cannot: every period queued is heard as the key's delay.
enum class AudioUse { Listening, FollowingKey };

// Opens output device `index` (0 = the system's default) at `rate_hz` with `period_frames` frames
// per callback, queued for `use`, paused. Returns null and a reason in `error` when it cannot be
// opened.
using AudioDeviceOpener = std::function<std::unique_ptr<AudioDevice>(
    int index, int rate_hz, int period_frames, AudioUse use, AudioDevice::Renderer& renderer,
    std::string& error)>;

} // namespace tavy
