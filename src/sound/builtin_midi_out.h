#pragma once
// MIDI device 0: the built-in synthesizer, rendered in our mixer on the audio device. The first
// opening loads the SoundFont (not at program start); later ones take the synthesizer the last
// closing kept, its samples already read (BuiltinSynthCache). Each short message goes to the mixer
// with its clock time, which places it at the exact output frame.
//
// The synthesizer reads an instrument's samples when a channel selects it. So that the audio
// thread never reads a file, the set-up's program and controller changes go to the synthesizer at
// once, on the calling thread (nothing sounds yet, so they need no frame), and the synthesizer is
// attached to the mixer only with the first other message.
//
// With band conditions the synthesizer's sum passes through them as the WAVE tones' does. Their
// noise and second station keep their ratios to the note as this instrument sounds it: the note
// the practice prepares (prepareNote, on the practice thread), or failing that its first note on,
// is measured on blocks rendered aside before the synthesizer is attached. Measured on the timer
// thread, those two seconds of audio would hold up the first element's tick.
//
// Threads: open and close on the practice thread; shortMsg on the practice thread before the timer
// starts and on the timer thread after.

#include "platform/midi_out.h"
#include "sound/audio_system.h"
#include "sound/band_conditions.h"
#include "sound/builtin_synth.h"

#include <memory>

namespace tavy {

class BuiltinMidiOut : public MidiOut {
public:
    explicit BuiltinMidiOut(AudioSystem& audio, const BandParams& band = {})
        : m_audio(audio), m_band_params(band) {}
    ~BuiltinMidiOut() override;

    BuiltinMidiOut(const BuiltinMidiOut&) = delete;
    BuiltinMidiOut& operator=(const BuiltinMidiOut&) = delete;

    // `device_id` is 0; false without a SoundFont or without an audio device.
    bool open(int device_id) override;
    void shortMsg(std::uint32_t msg, TimeNs t) noexcept override;
    // With band conditions, measures the note's level here, on the practice thread.
    void prepareNote(std::uint32_t note_on) noexcept override;
    void close() noexcept override;

private:
    // Before the synthesizer is attached: sets the band's tone level from the note's.
    void measure(std::uint32_t note_on) noexcept;

    AudioSystem& m_audio;
    Mixer* m_mixer = nullptr;
    std::unique_ptr<BuiltinSynth> m_synth;
    bool m_attached = false; // the mixer renders the synthesizer and takes its messages
    BandParams m_band_params;
    std::unique_ptr<BandConditions> m_band; // while open with band conditions
    std::uint32_t m_measured_note = 0;      // the note-on whose level the band has
};

} // namespace tavy
