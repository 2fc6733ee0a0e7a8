#pragma once
// The WAVE tone output: three pre-built buffers on DIRSOUND, a dot, a dash and a long tone that
// loops while a key is held.
//
// Threads: construction, setTone and destruction on the practice thread; toneOn and toneOff on the
// timer thread.

#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/tone_output.h"
#include "sound/band_conditions.h"
#include "sound/dir_sound.h"

#include <cstdint>
#include <memory>

namespace tavy {

class AudioSystem;

class WaveToneOutput final : public ToneOutput {
public:
    // The long tone lasts 5000 ms; the loop makes a held key sound as long as it is held.
    static constexpr unsigned kLongToneMs = 5000;

    // Opens device `device_index` and builds the three buffers at `tone_hz`: 5000 ms, `unit_ms`
    // and 3 x `unit_ms`, sine or (when `square`) square, then starts the primary buffer. With
    // `edge_tenths_ms` the dot and dash carry a shaped rise and fall inside their length and the
    // long tone rises from its play and falls from its stop (tone_edge.h); 0 keeps hard edges.
    // `band`, when active, puts the band conditions on the device's sum for this output's life.
    // `trace` (may be null) sees every buffer play and stop. Throws ToneOutputError when a buffer
    // cannot be made; the device is then released again.
    WaveToneOutput(AudioSystem& audio, int device_index, bool square, unsigned unit_ms, int tone_hz,
                   MessageSink& messages, EngineTrace* trace, int edge_tenths_ms = 0,
                   const BandParams& band = {});
    // Takes the band conditions off, stops the primary buffer, frees the three buffers, then
    // releases the device.
    ~WaveToneOutput() override;

    // Only the volume matters here: it sets the master volume.
    void setTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume,
                 std::uint8_t reverb) override;
    // Kind 1: the dot buffer once; kind 2: the dash buffer once; any other kind: the long buffer
    // looping.
    void toneOn(int kind, TimeNs t) noexcept override;
    // Kind 0 stops the long buffer; a dot or dash ends by itself.
    void toneOff(int kind, TimeNs t) noexcept override;

    std::uint16_t WaveLong() const { return m_WaveLong; }
    std::uint16_t WaveDot() const { return m_WaveDot; }
    std::uint16_t WaveDash() const { return m_WaveDash; }
    const DIRSOUND& dirSound() const { return m_dsound; }

private:
    void play(std::uint16_t slot, bool loop, TimeNs t) noexcept;

    DIRSOUND m_dsound;
    EngineTrace* m_trace;
    std::uint16_t m_WaveLong;
    std::uint16_t m_WaveDot;
    std::uint16_t m_WaveDash;
    std::unique_ptr<BandConditions> m_band; // null without band conditions
};

} // namespace tavy
