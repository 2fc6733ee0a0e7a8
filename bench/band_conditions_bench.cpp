// The mixer's cost per second of audio with every band condition on.
//
//   band_conditions_bench [seconds]     default 60
//
// A receive practice's WAVE output (dots at 100 characters per minute, 5 ms shaped edges) is
// rendered by the mixer in 256-frame periods, as a sound card asks for it: plain, with band-limited
// noise and fading, and with every band condition (noise, fading, a second station, a drifting
// pitch). Prints the CPU time per second of audio of each (goal with every band condition: at most
// 0.5 ms).

#include "engine/tone_output.h"
#include "plain_mixer_support.h"
#include "sound/mixer.h"
#include "sound/wave_tone_output.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

using tavy::bench::PlainMixer;
using tavy::bench::PrintedMessages;

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU ms per second of audio.
double renderMs(int seconds, const tavy::BandParams& band) {
    constexpr int kPeriod = 256;
    constexpr unsigned kUnitMs = 60;
    PlainMixer audio;
    PrintedMessages messages;
    tavy::WaveToneOutput output(audio, 0, false, kUnitMs, 880, messages, nullptr, 50, band);
    output.setTone(0, 0, 100, 0);
    std::vector<float> stereo(2 * kPeriod);
    const std::int64_t frames = std::int64_t{seconds} * tavy::kMixerRateHz;
    tavy::TimeNs next_dot = 0;
    const double begin = cpuSeconds();
    for (std::int64_t done = 0; done < frames; done += kPeriod) {
        // Commands a little ahead of the output, as the timer issues them.
        const tavy::TimeNs horizon = (done + 4 * kPeriod) * 1'000'000'000 / tavy::kMixerRateHz;
        for (; next_dot < horizon; next_dot += 2 * kUnitMs * tavy::kNsPerMs)
            output.toneOn(tavy::kToneDot, next_dot);
        audio.mixer.render(stereo.data(), kPeriod, tavy::FrameMap{});
    }
    return (cpuSeconds() - begin) * 1000.0 / seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: band_conditions_bench [seconds]\n");
        return 2;
    }
    tavy::BandParams all;
    all.noise_mode = 2;
    all.snr_db = 6;
    all.qsb_depth_db = 20;
    all.qsb_period_s = 8;
    all.seed = 1;
    std::printf("mixer, %d s of audio in 256-frame periods (CPU ms per second of audio)\n",
                seconds);
    std::printf("  plain:                        %.3f\n", renderMs(seconds, {}));
    std::printf("  band-limited noise and QSB:   %.3f\n", renderMs(seconds, all));
    all.qrm_level_db = 6;
    all.qrm_offset_hz = 300;
    all.qrm_speed_cpm = 120;
    all.drift_hz = 30;
    all.drift_period_s = 20;
    const double with_band = renderMs(seconds, all);
    std::printf("  and QRM and pitch drift:      %.3f (goal <= 0.5): %s\n", with_band,
                with_band <= 0.5 ? "met" : "NOT met");
    return 0;
}
