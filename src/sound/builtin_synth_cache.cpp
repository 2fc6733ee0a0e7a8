/*
 * Passes one synthesizer from a closing output to the next opening through a single mutex-guarded
 * slot; loading and silencing run outside the lock.
 */
#include "sound/builtin_synth_cache.h"

#include <mutex>
#include <utility>

namespace tavy {

namespace {

struct Kept {
    std::mutex mutex;
    std::unique_ptr<BuiltinSynth> synth;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

} // namespace

std::unique_ptr<BuiltinSynth> BuiltinSynthCache::take(const std::string& soundfont_path) {
    std::unique_ptr<BuiltinSynth> synth;
    {
        std::lock_guard lock(kept().mutex);
        synth = std::move(kept().synth);
    }
    if (synth && synth->soundFontPath() == soundfont_path) return synth;
    synth.reset(); // another SoundFont: the old one goes before the new one is read
    return BuiltinSynth::load(soundfont_path);
}

void BuiltinSynthCache::keep(std::unique_ptr<BuiltinSynth> synth) noexcept {
    if (!synth) return;
    synth->silence();
    // Declared before the lock, so destroyed after it: a synthesizer pushed out of the slot is
    // deleted with the mutex already released.
    std::unique_ptr<BuiltinSynth> replaced;
    std::lock_guard lock(kept().mutex);
    replaced = std::exchange(kept().synth, std::move(synth));
}

} // namespace tavy
