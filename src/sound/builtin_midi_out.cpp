#include "sound/builtin_midi_out.h"

#include "sound/builtin_synth_cache.h"

#include <utility>

namespace tavy {

namespace {
constexpr int kDefaultAudioDevice = 0;
}

BuiltinMidiOut::~BuiltinMidiOut() {
    close();
}

bool BuiltinMidiOut::open(int) {
    close();
    m_synth = BuiltinSynthCache::take(BuiltinSynth::findSoundFont());
    if (m_synth == nullptr) return false;
    m_mixer = m_audio.openDevice(kDefaultAudioDevice);
    if (m_mixer == nullptr) {
        BuiltinSynthCache::keep(std::move(m_synth));
        return false;
    }
    if (m_band_params.active())
        m_band =
            std::make_unique<BandConditions>(m_band_params, kMixerRateHz, 0.0f, BandSignal::Synth);
    return true;
}

void BuiltinMidiOut::shortMsg(std::uint32_t msg, TimeNs t) noexcept {
    if (m_mixer == nullptr) return;
    if (!m_attached) {
        const std::uint32_t status = msg & 0xF0;
        if (status == 0xB0 || status == 0xC0) {
            m_synth->shortMessage(msg);
            return;
        }
        if (m_band) {
            // The practice's first note: its level sets the noise's and the second station's.
            if (status == 0x90 && (msg >> 16 & 0x7F) != 0 && msg != m_measured_note) measure(msg);
            m_mixer->attachBand(m_band.get());
        }
        m_mixer->attachSource(m_synth.get());
        m_attached = true;
    }
    m_mixer->postMidi(t, msg);
}

void BuiltinMidiOut::prepareNote(std::uint32_t note_on) noexcept {
    // Once attached, the synthesizer is the audio thread's.
    if (m_mixer == nullptr || m_attached || !m_band || (note_on >> 16 & 0x7F) == 0) return;
    measure(note_on);
}

void BuiltinMidiOut::measure(std::uint32_t note_on) noexcept {
    m_band->setToneAmplitude(m_synth->measureNote(note_on));
    m_measured_note = note_on;
}

void BuiltinMidiOut::close() noexcept {
    if (m_mixer == nullptr) return;
    // The last notes and their release are heard before the synthesizer goes.
    m_audio.playOut();
    // Detaching waits for a render in progress, so the synthesizer is ours again afterwards.
    if (m_attached) {
        if (m_band) m_mixer->detachBand();
        m_mixer->detachSource();
    }
    m_band.reset();
    m_attached = false;
    m_measured_note = 0;
    m_audio.closeDevice();
    m_mixer = nullptr;
    BuiltinSynthCache::keep(std::move(m_synth));
}

} // namespace tavy
