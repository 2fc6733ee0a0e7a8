// Rendering WAVE practice to a file on VirtualClock, and the mixer's cost per second of audio.
//
//   wave_render_bench [runs]     default 5
//
// 1. A two-minute receive practice (the tone stream with its keying timer, WAVE output, sine) is
//    rendered into a .wav file at 100 and at 500 characters per minute, the practice thread filling
//    the queue and sleeping 250 ms when it is full, as a practice does. Prints the wall time of the
//    whole run (median and worst of the runs) and the seconds of audio rendered per second of CPU
//    time (median; the goal is at least 10,000).
// 2. The mixer alone renders 60 s of audio with all eight slots looping: the worst case of its
//    inner loop. Prints the time per second of audio.

#include "engine/show_char_sink.h"
#include "engine/tone_params.h"
#include "engine/tone_stream.h"
#include "platform/virtual_clock.h"
#include "sound/audio_file_writer.h"
#include "sound/render_sink.h"
#include "sound/tone_output_factory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

class NoShow : public tavy::ShowCharSink {
    void postShowChar(std::uint32_t, tavy::TimeNs) noexcept override {}
};

class PrintedMessages : public tavy::MessageSink {
    void showMessage(std::string_view text, std::string_view) override {
        std::printf("message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
};

struct RenderTime {
    double wall_s;
    double cpu_s;
};

double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Wall and CPU seconds to render a practice of `practice_s` seconds at `cpm`.
RenderTime renderPractice(int cpm, int practice_s, const std::filesystem::path& wav) {
    const auto begin = std::chrono::steady_clock::now();
    const double cpu_begin = cpuSeconds();
    tavy::VirtualClock clock;
    std::string error;
    tavy::RenderSink sink(clock, tavy::AudioFileWriter::open(wav.string(), error));
    NoShow show;
    PrintedMessages messages;
    tavy::ToneParams params;
    params.SndSel = 3;
    params.SpeedCpm = cpm;
    params.ToneKey = 69;
    params.ToneVol = 100;
    {
        tavy::TONESTM stream(0, params, -1, nullptr, 0,
                             tavy::makeToneOutput(params, {sink, clock, {}, messages, nullptr}),
                             tavy::StreamLinks{clock, show});
        stream.SetTone(params.ToneNo, params.ToneKey, params.ToneVol, params.ToneEco);
        stream.start();
        const std::string_view text = "CQ CQ DE JA1ZLO JA1ZLO PSE K PARIS 73 ";
        const long total_units = static_cast<long>(practice_s) * cpm / 6; // 6000 / cpm ms each
        long units = 0;
        for (std::size_t i = 0; units < total_units; ++i) {
            const auto c = static_cast<std::uint8_t>(text[i % text.size()]);
            int n;
            while ((n = stream.PutChar(c)) == 0)
                clock.sleepMs(250);
            if (n > 0) units += n;
        }
        stream.Finish();
    }
    if (!sink.finish(error)) std::printf("cannot write the file: %s\n", error.c_str());
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
            cpuSeconds() - cpu_begin};
}

double mixerMicrosPerAudioSecond() {
    tavy::Mixer mixer;
    for (int slot = 0; slot < tavy::kMixerSlotCount; ++slot) {
        const std::vector<std::uint8_t> silence(2 * (1000 + 37 * static_cast<std::size_t>(slot)),
                                                128);
        mixer.createBuffer(slot, silence);
        mixer.play(slot, true, 0);
    }
    mixer.setSlotVolume(-208);
    mixer.setSlotsRunning(true);
    constexpr int kSeconds = 60;
    constexpr int kPeriod = 256;
    std::vector<float> out(2 * kPeriod);
    const auto begin = std::chrono::steady_clock::now();
    for (long done = 0; done < long{kSeconds} * tavy::kMixerRateHz; done += kPeriod)
        mixer.render(out.data(), kPeriod, tavy::FrameMap{});
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return s * 1e6 / kSeconds;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path wav = std::filesystem::temp_directory_path() /
                                      ("wave_render_bench." + std::to_string(getpid()) + ".wav");
    constexpr int kPracticeS = 120;
    for (const int cpm : {100, 500}) {
        std::vector<double> seconds;
        std::vector<double> audio_per_cpu;
        for (int r = 0; r < runs; ++r) {
            const RenderTime time = renderPractice(cpm, kPracticeS, wav);
            seconds.push_back(time.wall_s);
            audio_per_cpu.push_back(kPracticeS / std::max(time.cpu_s, 1e-6));
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(audio_per_cpu.begin(), audio_per_cpu.end());
        std::printf("2-minute practice at %d cpm rendered to WAV: median %.3f s, worst %.3f s "
                    "(%d runs, %ju bytes); %.0f s of audio per CPU second\n",
                    cpm, seconds[seconds.size() / 2], seconds.back(), runs,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(wav)),
                    audio_per_cpu[audio_per_cpu.size() / 2]);
    }
    std::filesystem::remove(wav);
    std::printf("mixer, 8 slots looping: %.1f us per second of audio\n",
                mixerMicrosPerAudioSecond());
    return 0;
}
