#pragma once
// Keeps the built-in synthesizer, with its SoundFont loaded, for the program's lifetime: loading
// a General MIDI SoundFont and reading an instrument's samples takes far longer than the half
// second before a practice's first note, so the next MIDI practice takes the one the last left.
//
// Threads: take and keep from any ordinary thread (the practice threads, one after another); a
// synthesizer is in the cache only while no mixer renders it.

#include "sound/builtin_synth.h"

#include <memory>
#include <string>

namespace tavy {

class BuiltinSynthCache {
public:
    // The kept synthesizer when it plays `soundfont_path`, else a newly loaded one (null when it
    // cannot be loaded). The cache is empty afterwards.
    static std::unique_ptr<BuiltinSynth> take(const std::string& soundfont_path);
    // Silences `synth` and keeps it for the next take, in place of any kept before.
    static void keep(std::unique_ptr<BuiltinSynth> synth) noexcept;
};

} // namespace tavy
