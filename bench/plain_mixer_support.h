#pragma once
// For the WAVE benchmarks: an audio system that is only a mixer, rendered by the benchmark itself,
// and a message sink that prints what an output would show.

#include "engine/message_sink.h"
#include "sound/audio_system.h"
#include "sound/mixer.h"

#include <cstdio>
#include <string_view>

namespace tavy::bench {

class PrintedMessages final : public MessageSink {
    void showMessage(std::string_view text, std::string_view) override {
        std::printf("message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
};

class PlainMixer final : public AudioSystem {
public:
    Mixer mixer;
    Mixer* openDevice(int) override { return &mixer; }
    void closeDevice() override {}
};

} // namespace tavy::bench
