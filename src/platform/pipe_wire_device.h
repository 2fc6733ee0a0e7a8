#pragma once
// An audio output device on PipeWire's own interface, for a tone that follows the key: float
// stereo at a fixed rate, filled in the stream's process callback on PipeWire's real-time data
// thread, with the graph asked to run a cycle of one period.
//
// Through PipeWire's pulse server the key is heard some 37 ms late: the server keeps its own
// queue and cycle on top of what the stream keeps. Here the graph takes each cycle's audio
// straight from the callback, so the key's delay is one cycle and the sink's own.
//
// The graph asks for as many frames a cycle as its quantum gives at our rate, not whole periods:
// the renderer fills one period at a time, and each cycle takes what it needs of the period
// rendered last. A period is rendered in the cycle that reaches its first frame, so the callbacks
// keep the graph's steady pace and their times stand for the frames' (the frame clock follows
// their lower edge).
//
// Threads: open, start, drain, failed and destruction on one ordinary thread; the renderer runs on
// PipeWire's data thread and must not allocate, lock or block.

#include "platform/audio_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pw_stream;
struct pw_thread_loop;

namespace tavy {

class PipeWireDevice final : public AudioDevice {
public:
    // Opens a playback stream to the default sink of the user's PipeWire at `rate_hz`, rendered
    // `period_frames` frames at a time, inactive. Returns null and a reason in `error` when no
    // PipeWire answers or the stream cannot be made.
    static std::unique_ptr<PipeWireDevice> open(int rate_hz, int period_frames, Renderer& renderer,
                                                std::string& error);
    ~PipeWireDevice() override;
    PipeWireDevice(const PipeWireDevice&) = delete;
    PipeWireDevice& operator=(const PipeWireDevice&) = delete;

    // Returns once the graph runs the stream (at most a few seconds).
    void start() override;
    void drain() override;
    bool failed() const override;
    int periodFrames() const override { return m_period_frames; }
    bool pacedByCallbacks() const override { return false; }
    // The graph's latency asked for, a steady part of the key's delay.
    TimeNs queuedNs() const noexcept override;
    std::uint64_t underflows() const noexcept override {
        return m_underflows.load(std::memory_order_relaxed);
    }

private:
    PipeWireDevice(int rate_hz, int period_frames, Renderer& renderer);
    bool connect(std::string& error);
    // Holding the loop's lock: waits until `done()` or `ms` have passed; returns `done()`.
    template <typename Done> bool waitMs(int ms, Done done);

    // Data thread: fills the graph's buffer for the cycle from the periods rendered.
    void process() noexcept;
    void fillBuffer() noexcept;
    // Data thread: counts a cycle the graph played without us, and asks for a longer one.
    void ranDry() noexcept;
    // The node latency to ask for: what the stream asks now, as "frames/rate".
    std::string latencyProperty() const;

    friend struct PipeWireStreamEvents;

    int m_rate_hz;
    int m_period_frames;
    Renderer& m_renderer;
    pw_thread_loop* m_loop = nullptr;
    pw_stream* m_stream = nullptr;
    // Data thread: the period rendered last and how much of it the graph has taken.
    std::vector<float> m_period;
    int m_taken = 0;
    bool m_raised = false;
    std::uint64_t m_last_ticks = 0;   // the graph's position at the last cycle
    std::uint64_t m_last_advance = 0; // and how far it moved from the one before
    // Periods of the latency asked for: one at first, one more each time the stream ran dry.
    static constexpr int kMostLatencyPeriods = 4;
    std::atomic<int> m_latency_periods{1};
    std::atomic<std::uint64_t> m_underflows{0};
    // Written on the loop's threads, read under its lock or by failed().
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_linked{false};
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_draining{false};
    std::atomic<bool> m_drained{false};
};

} // namespace tavy
