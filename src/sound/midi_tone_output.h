#pragma once
// The MIDI output behind the tone stream: MIDISOUND on the device chosen by MidiDev. Every tone
// kind is a note on and a note off at the tick that switches it.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "sound/audio_system.h"
#include "sound/midi_sound.h"

#include <memory>

namespace tavy {

class MidiToneOutput : public ToneOutput {
public:
    MidiToneOutput(std::unique_ptr<MidiOut> device, int device_id, const Clock& clock,
                   MessageSink& messages)
        : m_midi(std::move(device), device_id, clock, messages) {}

    void setTone(std::uint8_t program, std::uint8_t key, std::uint8_t volume,
                 std::uint8_t reverb) override {
        m_midi.SetVoice(program, key, volume, reverb);
    }
    void toneOn(int, TimeNs t) noexcept override { m_midi.NoteOn(t); }
    void toneOff(int, TimeNs t) noexcept override { m_midi.NoteOff(t); }

private:
    MIDISOUND m_midi;
};

// The output for SndSel 2: device `params.MidiDev` of the device list, the built-in synthesizer
// sounding through `audio` with the practice's band conditions; `trace` (may be null) sees every
// short message.
std::unique_ptr<ToneOutput> makeMidiToneOutput(const ToneParams& params, AudioSystem& audio,
                                               const Clock& clock, MessageSink& messages,
                                               EngineTrace* trace);

} // namespace tavy
