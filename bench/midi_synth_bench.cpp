// The built-in General MIDI synthesizer's cost: the memory the SoundFont adds to the process, and
// the CPU time one second of Morse-keyed audio takes to render. A plain main() that prints its
// figures.

#include "resident_memory.h"

#include "platform/midi_out.h"
#include "sound/builtin_synth.h"
#include "sound/mixer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace tavy;

double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One second of audio keyed like Morse at 100 characters per minute (60 ms units): a dot, a dash
// and their gaps, over and over, each edge in the middle of an audio period, as the mixer splits
// it.
double renderOneSecond(BuiltinSynth& synth, std::vector<float>& out) {
    constexpr int kUnitFrames = kMixerRateHz * 60 / 1000;
    constexpr int kPattern[] = {1, 1, 3, 3}; // on, off, on, off
    std::fill(out.begin(), out.end(), 0.0f);
    const double start = cpuSeconds();
    int frame = 0;
    int step = 0;
    while (frame < kMixerRateHz) {
        const bool on = step % 2 == 0;
        synth.shortMessage(packShortMsg(0x90, 69, on ? 100 : 0));
        const int frames = std::min(kPattern[step % 4] * kUnitFrames, kMixerRateHz - frame);
        synth.render(out.data() + 2 * frame, frames);
        frame += frames;
        ++step;
    }
    return cpuSeconds() - start;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

int main() {
    const std::string soundfont = BuiltinSynth::findSoundFont();
    if (soundfont.empty()) {
        std::printf("no General MIDI SoundFont installed\n");
        return 0;
    }
    const double before_mib = residentMiB();
    std::unique_ptr<BuiltinSynth> synth = BuiltinSynth::load(soundfont);
    if (!synth) {
        std::printf("cannot load %s\n", soundfont.c_str());
        return 1;
    }
    const double loaded_mib = residentMiB();
    std::printf("soundfont %s\n", soundfont.c_str());
    std::printf("resident memory: %.1f MiB without the synthesizer, %.1f MiB with it (+%.1f MiB)\n",
                before_mib, loaded_mib, loaded_mib - before_mib);

    for (int program : {0, 80}) { // Acoustic Grand Piano, Lead 1 (square)
        for (std::uint8_t reverb : {0, 64}) {
            synth->shortMessage(packShortMsg(0xC0, static_cast<std::uint8_t>(program), 0));
            synth->shortMessage(packShortMsg(0xB0, 91, reverb));
            std::vector<float> out(2 * kMixerRateHz);
            renderOneSecond(*synth, out); // warm-up: samples paged in
            std::vector<double> cpu_ms;
            for (int i = 0; i < 200; ++i)
                cpu_ms.push_back(1000.0 * renderOneSecond(*synth, out));
            std::printf(
                "program %3d reverb %2d: CPU per second of audio median %.2f ms, p99 %.2f ms "
                "(%.2f%% of one core)\n",
                program + 1, reverb, percentile(cpu_ms, 0.5), percentile(cpu_ms, 0.99),
                percentile(cpu_ms, 0.5) / 10.0);
        }
    }
    std::printf("resident memory after rendering: %.1f MiB\n", residentMiB());
    return 0;
}
