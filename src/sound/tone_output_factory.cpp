/*
 * Turns the practice's settings into one tone output: the audio system first learns how the sound
 * will be used, then SndSel picks what is built.
 */
#include "sound/tone_output_factory.h"

#include "engine/note_hz.h"
#include "sound/audio_system.h"
#include "sound/beep_tone_output.h"
#include "sound/midi_tone_output.h"
#include "sound/wave_tone_output.h"

namespace tavy {

std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params, const OutputDevices& devices) {
    // Comes before the switch because the WAVE output opens its device while it is constructed.
    devices.audio.prepareFor(params.FollowsKey ? AudioUse::FollowingKey : AudioUse::Listening);
    switch (params.SndSel) {
    case 1: return makeBeepToneOutput(params, devices.speaker, devices.clock, devices.trace);
    case 2:
        return makeMidiToneOutput(params, devices.audio, devices.clock, devices.messages,
                                  devices.trace);
    case 3: {
        // A ToneKey past the last note wraps round: kNoteCount reads entry 0 again.
        const int tone_hz = NoteHz[params.ToneKey % kNoteCount];
        const BandParams band = bandParams(params, tone_hz);
        return std::make_unique<WaveToneOutput>(
            devices.audio, params.DSndDev, params.DSndWave == 1, unitMsForSpeed(params.SpeedCpm),
            tone_hz, devices.messages, devices.trace, params.ToneEdge, band);
    }
    default: return nullptr; // 0: no output, only the RTS line and the screen follow the keying
    }
}

} // namespace tavy
