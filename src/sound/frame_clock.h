#pragma once
// Where the practice clock's times fall on a real device's output frames.
//
// A sound card takes its frames at the steady rate of its own crystal, never exactly 22050 Hz by
// the practice clock, and asks for audio in periods at callback times that jitter around that
// steady line. A delay-locked loop follows the line, so the frame of a command's time t is the
// frame the card plays at t + the fixed latency, whatever the jitter.
//
// Some drivers have no clock of their own: they sleep a period's time and take the period at once
// (SDL's disk and dummy drivers). Their callbacks *are* their clock, so each callback's own time is
// the time of its first frame.
//
// A sound server starts a stream by asking for its whole buffer in a burst of callbacks, far
// faster than the frames are played; the line is the steady pace after it. A callback well before
// the line starts the line afresh from it, so the burst's last callback anchors the line and the
// device is locked long before the practice's first element (half a second after opening).
//
// The loop is wide for the first 0.4 s after the line starts, so it has settled on the steady pace
// before the practice's first element, and narrow after that.
//
// A callback is never early, only late, so the line is the lower edge of the callbacks' times: a
// busy machine's late wake-ups (or a server's late requests) leave the frames where they were.
//
// The latency covers one period (a command must be in the ring before the callback that renders
// its frame starts) plus the callbacks' jitter.
//
// Thread: the audio thread only; it never allocates, locks or blocks.

#include "engine/clock.h"
#include "sound/mixer.h"

#include <array>
#include <cstdint>

namespace tavy {

enum class DevicePacing {
    OwnClock,  // a sound card: frames go at its own steady rate
    Callbacks, // a driver that takes each period when its callback runs
};

class FrameClock {
public:
    // `period_frames`: frames per callback; `latency_ns`: how long after its time a command sounds.
    FrameClock(int period_frames, TimeNs latency_ns, DevicePacing pacing);

    // At the start of a callback: the clock time now and the output frame the callback starts at.
    // Returns the map the mixer renders this callback with.
    FrameMap onCallback(TimeNs now, std::int64_t first_frame) noexcept;
    // Forgets the line: the next callback starts it afresh. For a device whose callbacks before
    // now did not keep its steady pace (a sound server's, before it started playing the stream,
    // when what it says is queued is not yet being played).
    void forget() noexcept { m_started = false; }

private:
    static constexpr int kMaxEdgeCallbacks = 64;

    void restart(TimeNs now, std::int64_t first_frame) noexcept;
    // Takes in this callback and returns the time of its first frame on the lower edge of the
    // recent callbacks.
    double lowerEdge(TimeNs now, std::int64_t first_frame) noexcept;

    int m_period_frames;
    TimeNs m_latency_ns;
    DevicePacing m_pacing;
    double m_nominal_period_ns;
    double m_b; // loop gains
    double m_c;
    double m_locking_b; // wider, while the line locks after a start
    double m_locking_c;
    int m_locking_callbacks;
    int m_stalled_callbacks;
    int m_since_restart = 0;  // counts up to m_locking_callbacks
    int m_late_callbacks = 0; // in a row, far after the line
    // The recent callbacks' times less the nominal time since m_edge_frame, m_edge_callbacks of
    // them in a ring.
    std::array<double, kMaxEdgeCallbacks> m_edge{};
    int m_edge_callbacks;
    int m_edge_next = 0;   // where the next callback's time goes
    int m_edge_filled = 0; // up to m_edge_callbacks
    std::int64_t m_edge_frame = 0;
    bool m_started = false;
    std::int64_t m_next_frame = 0; // the frame the next callback should start at
    double m_t0 = 0;               // followed time of this callback's first frame
    double m_t1 = 0;               // predicted time of the next callback's
    double m_period_ns = 0;        // followed period
};

} // namespace tavy
