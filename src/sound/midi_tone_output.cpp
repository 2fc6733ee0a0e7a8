/*
 * Assembles the MIDI tone output from the inside out, each layer owning the one it wraps.
 */
#include "sound/midi_tone_output.h"

#include "engine/note_hz.h"
#include "sound/device_midi_out.h"
#include "sound/traced_midi_out.h"

namespace tavy {

std::unique_ptr<ToneOutput> makeMidiToneOutput(const ToneParams& params, AudioSystem& audio,
                                               const Clock& clock, MessageSink& messages,
                                               EngineTrace* trace) {
    // The remainder keeps the index inside NoteHz for any ToneKey.
    std::unique_ptr<MidiOut> device = std::make_unique<DeviceMidiOut>(
        audio, bandParams(params, NoteHz[params.ToneKey % kNoteCount]));
    // Wrapped before MidiToneOutput opens the device, so the trace also gets the opening volume
    // controllers.
    if (trace != nullptr) device = std::make_unique<TracedMidiOut>(std::move(device), *trace);
    return std::make_unique<MidiToneOutput>(std::move(device), params.MidiDev, clock, messages);
}

} // namespace tavy
