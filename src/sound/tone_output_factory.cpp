#include "sound/tone_output_factory.h"

#include "engine/note_hz.h"
#include "sound/wave_tone_output.h"

namespace tavy {

std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params, AudioSystem& audio,
                                           MessageSink& messages, EngineTrace* trace) {
    switch (params.SndSel) {
    case 3:
        return std::make_unique<WaveToneOutput>(
            audio, params.DSndDev, params.DSndWave == 1, unitMsForSpeed(params.SpeedCpm),
            NoteHz[params.ToneKey % kNoteCount], messages, trace);
    // 1 BEEP and 2 MIDI: their outputs add their cases here. 0 none: no object.
    default: return nullptr;
    }
}

} // namespace tavy
