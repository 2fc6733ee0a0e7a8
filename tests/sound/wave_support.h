#pragma once
// Helpers for the WAVE output tests: an AudioSystem that hands out a plain mixer (or fails), a
// message sink that keeps what it was shown, and the search for tones in rendered 8-bit frames.

#include "engine/message_sink.h"
#include "sound/audio_system.h"
#include "sound/mixer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

class KeptMessages : public MessageSink {
public:
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    void showMessage(std::string_view text, std::string_view caption) override {
        texts.emplace_back(text);
        captions.emplace_back(caption);
    }
};

// A device that is only a mixer, rendered by the test itself.
class MixerAudioSystem : public AudioSystem {
public:
    bool opens = true;
    int opened = 0;
    int closed = 0;
    int last_index = -1;
    Mixer mixer;

    Mixer* openDevice(int index) override {
        last_index = index;
        if (!opens) return nullptr;
        ++opened;
        return &mixer;
    }
    void closeDevice() override { ++closed; }
};

// Renders `frames` frames of `mixer` on the exact map (no latency) in chunks of `chunk` frames and
// returns the left channel as 8-bit levels (128 = silence), rounded as the audio file does.
std::vector<std::uint8_t> renderLevels(Mixer& mixer, int frames, int chunk = 512);

// A run of frames that are not silent: [begin, end).
struct ToneRun {
    std::int64_t begin;
    std::int64_t end;
    bool operator==(const ToneRun&) const = default;
};
// The runs of non-silent frames in `levels`. A square tone never touches the centre, so each of its
// plays is one run.
std::vector<ToneRun> findTones(const std::vector<std::uint8_t>& levels);

// The frame of a time in ms on the exact map: floor(ms * 22050 / 1000), written out for the tests.
constexpr std::int64_t frameOfMs(std::int64_t ms) {
    return ms * 22050 / 1000;
}

} // namespace tavy
