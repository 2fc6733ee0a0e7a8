#pragma once
// Our software mixer: the eight WAVE slots and the built-in synthesizer, summed into one stereo
// stream at 22050 Hz.
//
// Threads and who does what:
//   practice thread  createBuffer / releaseBuffer, attachSource / detachSource, attachBand /
//                    detachBand, setSlotVolume,
//                    setSlotsRunning (none of them while `render` would need them)
//   timer thread     play / stop / postMidi: timestamped commands into a lock-free ring
//                    (one producer at a time; the practice thread may post MIDI before the timer
//                    starts and after it stops, as starting and joining the timer orders them)
//   audio thread     render: pops the commands, places each at the output frame of its time
//
// Nothing on the timer or audio side allocates, locks or blocks. The practice thread's releases
// wait for a render in progress to finish (a grace period), so the audio thread never reads freed
// memory.
//
// The timeline rule: the audio path never changes an element's length or a gap. A command whose
// frame has already been rendered (the timer or the device fell behind) sounds at once, and every
// later command moves later by the same number of frames: the latency grows by a step and never
// shrinks for the mixer's life (one practice). A tone of the key keeps the key's length the same
// way.

#include "engine/clock.h"
#include "engine/spsc_ring.h"
#include "sound/band_conditions.h"
#include "sound/mixer_source.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace tavy {

constexpr int kMixerRateHz = 22050;
constexpr int kMixerSlotCount = 8;
// Bytes of one frame in a slot buffer: 8-bit unsigned left and right, centre 128.
constexpr int kSlotFrameBytes = 2;
// The slot volume that means silence, in hundredths of a decibel.
constexpr int kSilentCentibels = -10000;

// Where on the output the clock's times fall: the frame at time t is
// origin_frame + floor((t - origin_ns) * rate_mhz / 10^12), rate_mhz being frames per 1000 s.
// Rendering on VirtualClock uses the origin (0, 0) and exactly 22050 Hz, so an event at t ms lands
// at frame floor(t * 22050 / 1000); a real device keeps a tracked origin and rate with its latency.
struct FrameMap {
    TimeNs origin_ns = 0;
    std::int64_t origin_frame = 0;
    std::int64_t rate_mhz = std::int64_t{kMixerRateHz} * 1000;

    std::int64_t frameAt(TimeNs t) const;
};

class Mixer {
public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // --- practice thread ---------------------------------------------------------------------

    // Gives `slot` a buffer holding a copy of `samples` (whole frames of kSlotFrameBytes; a
    // partial frame at the end is left out). The buffer is published to the audio thread only once
    // filled. False when the memory cannot be had; the slot then stays empty. With
    // `keyed_edge_frames` a play of the buffer rises over that many frames and a stop falls over as
    // many from the stop's frame (a raised cosine, see tone_edge.h); 0 starts and stops it hard.
    bool createBuffer(int slot, std::span<const std::uint8_t> samples,
                      std::uint32_t keyed_edge_frames = 0);
    // Whether `slot` holds a buffer.
    bool holdsBuffer(int slot) const;
    // Stops the slot and frees its buffer once no render can still read it.
    void releaseBuffer(int slot);

    // The volume of the slots' sum, in hundredths of a decibel (-10000 silent .. 0 full).
    void setSlotVolume(int centibels) noexcept;
    // Whether the slots' sum reaches the output at all (the primary buffer playing).
    void setSlotsRunning(bool running) noexcept;

    // The source rendered beside the slots (one at a time). Detaching waits for the render in
    // progress, so the source may be destroyed as soon as it returns.
    void attachSource(MixerSource* source) noexcept;
    void detachSource() noexcept;
    // The band conditions the sum passes through last (receive practice only; null: none).
    // Detaching waits for the render in progress, as for the source.
    void attachBand(BandConditions* band) noexcept;
    void detachBand() noexcept;

    // --- timer thread (never blocks; a full ring drops the command and counts it) ------------

    // Plays `slot` from its first frame (rewinding a play in progress), once or looping.
    void play(int slot, bool loop, TimeNs t) noexcept;
    void stop(int slot, TimeNs t) noexcept;
    // A MIDI short message for the attached source.
    void postMidi(TimeNs t, std::uint32_t msg) noexcept;

    // Commands dropped because the ring was full (any thread).
    std::uint64_t droppedCommands() const noexcept {
        return m_dropped.load(std::memory_order_relaxed);
    }
    // How often a late command made the latency grow, and by how many frames in all (any thread).
    std::uint64_t latencySteps() const noexcept {
        return m_latency_steps.load(std::memory_order_relaxed);
    }
    std::int64_t addedLatencyFrames() const noexcept {
        return m_added_latency_frames.load(std::memory_order_relaxed);
    }

    // --- audio thread -------------------------------------------------------------------------

    // Renders the next `frames` stereo frames (interleaved, full scale +-1.0) into `stereo`,
    // overwriting it. The first frame is the output's frame firstFrame(); a command lands at
    // map.frameAt(its time) plus the latency added so far, or at once when that frame has passed,
    // which adds the difference to the latency.
    void render(float* stereo, int frames, const FrameMap& map) noexcept;
    // The output frame the next render starts at (audio thread, or any thread while none renders).
    std::int64_t firstFrame() const noexcept { return m_frame; }

private:
    enum class Op : std::uint8_t { Play, Stop, Midi };
    struct Command {
        TimeNs t;
        std::uint32_t msg;
        Op op;
        std::uint8_t slot;
        bool loop;
    };
    // A slot's buffer as the practice thread publishes it. `serial` changes with every create and
    // release, so a voice started on an earlier buffer stops instead of reading the new one.
    struct SlotBuffer {
        std::unique_ptr<std::uint8_t[]> memory; // practice thread only
        std::atomic<const std::uint8_t*> data{nullptr};
        std::atomic<std::uint32_t> frames{0};
        std::atomic<std::uint32_t> serial{0};
        std::atomic<std::uint32_t> edge_frames{0};
    };
    // A slot's playing state, the audio thread's own.
    struct Voice {
        bool playing = false;
        bool loop = false;
        bool releasing = false; // falling after a stop, with a keyed edge
        std::uint32_t position = 0;
        std::uint32_t serial = 0;
        std::uint32_t edge_frames = 0; // 0: hard edges
        std::uint32_t edge_step = 0;   // frames into the edge: edge_frames = full level
    };

    void push(const Command& command) noexcept;
    void apply(const Command& command) noexcept;
    void renderSegment(float* stereo, int frames) noexcept;
    // Mixes `run` frames of a voice on a keyed edge, frame by frame; false once its fall ended.
    bool mixEdge(Voice& voice, const std::uint8_t* in, float* out, std::uint32_t run, float scale,
                 bool audible) noexcept;
    void waitForRenderToPass() const noexcept;

    std::array<SlotBuffer, kMixerSlotCount> m_buffers;
    std::array<Voice, kMixerSlotCount> m_voices;

    SpscRing<Command, 1024> m_commands;
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<std::uint64_t> m_latency_steps{0};
    std::atomic<std::int64_t> m_added_latency_frames{0};

    std::atomic<int> m_slot_centibels{0};
    std::atomic<bool> m_slots_running{false};
    std::atomic<MixerSource*> m_source{nullptr};
    std::atomic<BandConditions*> m_band{nullptr};
    // Odd while a render runs: the practice thread's grace periods watch it.
    std::atomic<std::uint64_t> m_render_epoch{0};

    // Audio thread only.
    std::int64_t m_frame = 0;
    std::int64_t m_delay_frames = 0; // the latency added by late commands
    int m_gain_centibels = 1;        // forces the first gain computation
    float m_gain = 1.0f;
};

} // namespace tavy
