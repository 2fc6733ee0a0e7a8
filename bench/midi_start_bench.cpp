// How long a MIDI practice's Start takes before its first tone can be commanded, with the built-in
// synthesizer: the SoundFont's loading and the set-up's program change (which reads the
// instrument's samples), for the first practice of the program and for the next one, which takes
// the synthesizer the first kept. And the resident memory then. A plain main() that prints its
// figures; the SoundFont is the one the program would choose, or the one named as the argument.

#include "resident_memory.h"

#include "platform/midi_out.h"
#include "sound/builtin_synth.h"
#include "sound/builtin_synth_cache.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace tavy;

// Takes the synthesizer as a practice's Start does and sets up Lead 1 (square) with reverb;
// returns the milliseconds until the first note could be sent.
double startMs(const std::string& soundfont, std::unique_ptr<BuiltinSynth>& synth) {
    const auto start = std::chrono::steady_clock::now();
    synth = BuiltinSynthCache::take(soundfont);
    if (synth) {
        synth->shortMessage(packShortMsg(0xC0, 80, 0));
        synth->shortMessage(packShortMsg(0xB0, 91, 64));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const std::string soundfont = argc > 1 ? argv[1] : BuiltinSynth::findSoundFont();
    if (soundfont.empty()) {
        std::printf("no General MIDI SoundFont installed\n");
        return 0;
    }
    std::printf("soundfont %s\n", soundfont.c_str());
    std::unique_ptr<BuiltinSynth> synth;
    const double first_ms = startMs(soundfont, synth);
    if (!synth) {
        std::printf("cannot load it\n");
        return 1;
    }
    std::printf("first practice: Start to the first tone's command %.1f ms, resident %.1f MiB\n",
                first_ms, residentMiB());
    BuiltinSynthCache::keep(std::move(synth));
    const double next_ms = startMs(soundfont, synth);
    std::printf("next practice:  Start to the first tone's command %.1f ms, resident %.1f MiB\n",
                next_ms, residentMiB());
    BuiltinSynthCache::keep(std::move(synth));
    return 0;
}
