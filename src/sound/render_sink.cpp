/*
 * Renders a practice's sound into a file in step with a virtual clock: an advance of the clock
 * calls renderUntil, which moves the mixer up to the new time and hands the frames to the writer.
 */
#include "sound/render_sink.h"

#include "platform/virtual_clock.h"

#include <algorithm>

namespace tavy {

RenderSink::RenderSink(VirtualClock& clock, std::unique_ptr<AudioFileWriter> writer)
    : m_clock(clock), m_writer(std::move(writer)) {
    m_clock.setAdvanceHook([this](TimeNs t) { renderUntil(t); });
}

RenderSink::~RenderSink() {
    // The hook captures this, so it must be gone before the sink is.
    m_clock.setAdvanceHook({});
}

Mixer* RenderSink::openDevice(int) {
    return &m_mixer;
}

void RenderSink::closeDevice() {}

void RenderSink::renderUntil(TimeNs t) {
    const FrameMap exact; // origin (0, 0) at exactly 22050 Hz: no latency
    const std::int64_t end = exact.frameAt(t);
    // The mixer's position drives the loop, so a time already rendered adds nothing. From frame 0,
    // 100 ms is 2205 frames: chunks of 1024, 1024 and 157.
    while (m_mixer.firstFrame() < end) {
        const int n =
            static_cast<int>(std::min<std::int64_t>(kChunkFrames, end - m_mixer.firstFrame()));
        m_mixer.render(m_chunk.data(), n, exact);
        m_writer->write(m_chunk.data(), n);
    }
}

bool RenderSink::finish(std::string& error) {
    renderUntil(m_clock.now());
    return m_writer->close(error);
}

} // namespace tavy
