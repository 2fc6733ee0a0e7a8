#pragma once
// Builds the tone output the `SndSel` setting chooses, for one practice.

#include "engine/engine_trace.h"
#include "engine/message_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"

#include <memory>

namespace tavy {

class AudioSystem;

// 0 none: no object (the stream stays silent). 3 WAVE: a WaveToneOutput on `audio`, reporting
// through `messages`; `trace` (may be null) sees its buffer plays and stops.
// 1 BEEP and 2 MIDI are built by their own outputs (added beside the WAVE case).
std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params, AudioSystem& audio,
                                           MessageSink& messages, EngineTrace* trace);

} // namespace tavy
