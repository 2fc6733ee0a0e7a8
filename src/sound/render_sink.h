#pragma once
// The AudioSystem of a rendered practice: no device; the mixer renders into an audio file as the
// VirtualClock advances, with no latency, so an event at t ms lands at frame
// floor(t * 22050 / 1000) of the file.
//
// Threads: construction, openDevice, closeDevice and finish on the practice (or driving) thread;
// the rendering runs in the clock's advance hook, on the thread that sleeps on the clock.

#include "engine/clock.h"
#include "sound/audio_file_writer.h"
#include "sound/audio_system.h"
#include "sound/mixer.h"

#include <array>
#include <memory>
#include <string>

namespace tavy {

class VirtualClock;

class RenderSink final : public AudioSystem {
public:
    // Hooks itself into `clock`'s advance; the sink must outlive the clock's advancing.
    RenderSink(VirtualClock& clock, std::unique_ptr<AudioFileWriter> writer);
    ~RenderSink() override;
    RenderSink(const RenderSink&) = delete;
    RenderSink& operator=(const RenderSink&) = delete;

    // Every device index renders into the one file.
    Mixer* openDevice(int index) override;
    void closeDevice() override;

    // Renders every frame before time t (the advance hook).
    void renderUntil(TimeNs t);
    // Renders up to the clock's present time and finishes the file. False, with a reason in
    // `error`, when the file could not be written.
    bool finish(std::string& error);

    Mixer& mixer() { return m_mixer; }

private:
    static constexpr int kChunkFrames = 1024;

    VirtualClock& m_clock;
    std::unique_ptr<AudioFileWriter> m_writer;
    Mixer m_mixer;
    std::array<float, 2 * kChunkFrames> m_chunk{};
};

} // namespace tavy
