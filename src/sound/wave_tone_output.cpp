/*
 * Sounds the keying from three tones built once in the constructor, so a key event has only to
 * start or stop a buffer. toneOn turns the kind into a slot, and play starts that slot and reports
 * it to the trace; toneOff acts on the held key alone. The destructor undoes the constructor's
 * steps in reverse, after letting the sound play out.
 */
#include "sound/wave_tone_output.h"

#include "sound/tone_edge.h"

namespace tavy {

namespace {
using Edge = DIRSOUND::EdgeShape;
}

// Members are initialized in the order of their declaration, so m_dsound must stay declared ahead
// of the three slots it makes. The dash's edge is capped by the dot's length, not its own, so both
// rise and fall alike.
WaveToneOutput::WaveToneOutput(AudioSystem& audio, int device_index, bool square, unsigned unit_ms,
                               int tone_hz, MessageSink& messages, EngineTrace* trace,
                               int edge_tenths_ms, const BandParams& band)
    : m_dsound(audio, device_index, messages), m_trace(trace),
      m_WaveLong(m_dsound.MakeTone(kLongToneMs, tone_hz, square, Edge::Keyed,
                                   edgeFrames(edge_tenths_ms, unit_ms, DIRSOUND::kSampleRateHz))),
      m_WaveDot(m_dsound.MakeTone(unit_ms, tone_hz, square, Edge::InBuffer,
                                  edgeFrames(edge_tenths_ms, unit_ms, DIRSOUND::kSampleRateHz))),
      m_WaveDash(m_dsound.MakeTone(3 * unit_ms, tone_hz, square, Edge::InBuffer,
                                   edgeFrames(edge_tenths_ms, unit_ms, DIRSOUND::kSampleRateHz))) {
    m_dsound.StartPrimary();
    if (band.active()) {
        // The sine's peak: 100 of the 128 steps either side of the centre.
        m_band = std::make_unique<BandConditions>(band, DIRSOUND::kSampleRateHz, 100.0f / 128.0f);
        m_dsound.SetBandConditions(m_band.get());
    }
}

WaveToneOutput::~WaveToneOutput() {
    m_dsound.PlayOut();
    // m_band is destroyed before m_dsound, which is declared first, so the raw pointer must be
    // withdrawn here or it would dangle.
    if (m_band) m_dsound.SetBandConditions(nullptr);
    m_dsound.StopPrimary();
    m_dsound.FreeTone(m_WaveLong);
    m_dsound.FreeTone(m_WaveDot);
    m_dsound.FreeTone(m_WaveDash);
}

void WaveToneOutput::setTone(std::uint8_t, std::uint8_t, std::uint8_t volume, std::uint8_t) {
    m_dsound.SetVolume(volume);
}

void WaveToneOutput::toneOn(int kind, TimeNs t) noexcept {
    switch (kind) {
    case kToneDot: play(m_WaveDot, false, t); break;
    case kToneDash: play(m_WaveDash, false, t); break;
    default: play(m_WaveLong, true, t); break;
    }
}

void WaveToneOutput::toneOff(int kind, TimeNs t) noexcept {
    if (kind != kToneKeyHeld) return;
    m_dsound.StopBuffer(m_WaveLong, t);
    if (m_trace) {
        const int args[] = {m_WaveLong};
        m_trace->out(t, "StopBuffer", 1, args);
    }
}

void WaveToneOutput::play(std::uint16_t slot, bool loop, TimeNs t) noexcept {
    m_dsound.PlayBuffer(slot, loop, t);
    if (m_trace) {
        const int args[] = {slot, loop ? 1 : 0};
        m_trace->out(t, "PlayBuffer", 2, args);
    }
}

} // namespace tavy
