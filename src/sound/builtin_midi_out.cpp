#include "sound/builtin_midi_out.h"

namespace tavy {

namespace {
constexpr int kDefaultAudioDevice = 0;
}

BuiltinMidiOut::~BuiltinMidiOut() {
    close();
}

bool BuiltinMidiOut::open(int) {
    close();
    m_synth = BuiltinSynth::load(BuiltinSynth::findSoundFont());
    if (m_synth == nullptr) return false;
    m_mixer = m_audio.openDevice(kDefaultAudioDevice);
    if (m_mixer == nullptr) {
        m_synth.reset();
        return false;
    }
    m_mixer->attachSource(m_synth.get());
    return true;
}

void BuiltinMidiOut::shortMsg(std::uint32_t msg, TimeNs t) noexcept {
    if (m_mixer != nullptr) m_mixer->postMidi(t, msg);
}

void BuiltinMidiOut::close() noexcept {
    if (m_mixer == nullptr) return;
    // Detaching waits for a render in progress, so the synthesizer is ours again afterwards.
    m_mixer->detachSource();
    m_audio.closeDevice();
    m_mixer = nullptr;
    m_synth.reset();
}

} // namespace tavy
