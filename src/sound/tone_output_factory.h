#pragma once
// Builds the tone output the `SndSel` setting chooses, for one practice.

#include "engine/clock.h"
#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "platform/kernel_speaker.h"

#include <memory>

namespace tavy {

class AudioSystem;

// Where the outputs of one practice sound.
struct OutputDevices {
    AudioSystem& audio;    // the WAVE slots and the built-in MIDI synthesizer
    const Clock& clock;    // the practice clock, which stamps every tone command
    SpeakerDevice speaker; // the PC speaker; Kind::None emulates the ports silently (renders)
    MessageSink& messages; // the outputs' "Error" boxes
    EngineTrace* trace;    // may be null: sees port writes, MIDI messages, buffer plays and stops
};

// 0 none: no object (the stream stays silent); 1 BEEP on the PC speaker; 2 MIDI on device
// `MidiDev`; 3 WAVE on device `DSndDev`.
std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params, const OutputDevices& devices);

} // namespace tavy
