#pragma once
// DIRSOUND: the WAVE output. Synthesises sine or square tones once into pre-built slot buffers
// (22050 Hz, 8-bit unsigned, two identical channels) and later starts and stops them with single
// calls. The "primary buffer" is the sum of the slots in our mixer: it runs for the whole session
// and carries the master volume.
//
// Threads: construction, MakeTone, StartPrimary, StopPrimary, SetVolume, FreeTone and destruction
// on the practice thread; PlayBuffer and StopBuffer on the timer thread, only between the making
// and the freeing of the tones (starting and stopping the timer orders them).

#include "engine/clock.h"
#include "engine/message_sink.h"
#include "engine/tone_output.h"
#include "sound/mixer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace tavy {

class AudioSystem;

class DIRSOUND {
public:
    static constexpr int kSlotCount = kMixerSlotCount;
    static constexpr int kSampleRateHz = kMixerRateHz;

    // Opens output device `device_index` (0 = default). A device that cannot be opened is
    // reported through `messages`; every later call then does nothing.
    DIRSOUND(AudioSystem& audio, int device_index, MessageSink& messages);
    // Releases every remaining buffer, then the device.
    ~DIRSOUND();
    DIRSOUND(const DIRSOUND&) = delete;
    DIRSOUND& operator=(const DIRSOUND&) = delete;

    // How a tone's edges are shaped (see tone_edge.h): not at all, as the original buffers;
    // inside the buffer at both ends (a dot or dash, whose length is known); or by the mixer from
    // each play and each stop (a tone that lasts as long as a key is held).
    enum class EdgeShape { None, InBuffer, Keyed };

    // Synthesises `ms` ms of a tone at `freq_hz` (sine, or square when `square`), cut at its last
    // upward crossing of the centre, into a free slot and returns the slot. `edge_frames` is the
    // length of a shaped rise and fall (0 or EdgeShape::None: a hard edge). No free slot, or no
    // memory for the samples, throws ToneOutputError: the output cannot serve this practice, and
    // what was already made is released as usual.
    std::uint16_t MakeTone(unsigned ms, int freq_hz, bool square, EdgeShape shape = EdgeShape::None,
                           std::uint32_t edge_frames = 0);
    void StartPrimary();
    // Returns once every tone played so far has been heard whole; before StopPrimary at the end.
    void PlayOut();
    void StopPrimary();
    // Timer thread: plays the slot from its first frame (once, or looping) / stops it, at clock
    // time `t`. An empty slot does nothing.
    void PlayBuffer(std::uint16_t slot, bool loop, TimeNs t) noexcept;
    void StopBuffer(std::uint16_t slot, TimeNs t) noexcept;
    // Master volume from a 0-127 volume (see volumeCentibels).
    void SetVolume(int volume);
    // Releases the slot's buffer and frees its samples.
    void FreeTone(std::uint16_t slot);
    // The band conditions the sum passes through (null: none); `band` must stay alive until it is
    // replaced by null.
    void SetBandConditions(BandConditions* band);

    // The master volume in hundredths of a decibel for a 0-127 volume: 0 is silent (-10000),
    // 100 is -208, 127 is -1.
    static int volumeCentibels(int volume);

    bool isOpen() const { return m_DSound != nullptr; }
    // Byte length of the slot's buffer (0 when empty) and all the samples synthesised for it.
    std::uint32_t Size(std::uint16_t slot) const;
    std::span<const std::uint8_t> Samples(std::uint16_t slot) const;

private:
    std::uint16_t FindSlot();
    // Gives the slot a mixer buffer holding its samples, published only once filled.
    bool CreateBuffer(std::uint16_t slot, std::uint32_t keyed_edge_frames);
    // Scales the first and last `edge_frames` frames of the slot's buffer by the edge's gain.
    void ShapeEdges(std::uint16_t slot, int freq_hz, bool square, std::uint32_t edge_frames);
    void ReleaseBuffer(std::uint16_t slot);
    bool holdsBuffer(std::uint16_t slot) const { return slot < kSlotCount && m_Buffers[slot]; }

    AudioSystem& m_audio;
    MessageSink& m_messages;
    Mixer* m_DSound = nullptr; // the open device's mixer, null when opening failed
    std::array<std::unique_ptr<std::uint8_t[]>, kSlotCount> m_Samples;
    std::array<std::uint32_t, kSlotCount> m_SampleBytes{}; // bytes allocated in m_Samples
    std::array<std::uint32_t, kSlotCount> m_Sizes{};       // bytes of each slot's buffer
    std::array<bool, kSlotCount> m_Buffers{};              // false marks a free slot
};

} // namespace tavy
