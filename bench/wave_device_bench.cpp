// The WAVE output in real time: how exactly tone onsets keep the keying grid, the constant latency
// from a command's clock time to its sound, and the mixer's CPU cost.
//
//   wave_device_bench [seconds per run]     default 10
//
// Two devices take the audio:
//   - SDL2 itself, with its disk driver standing in for a sound card (SDL_AUDIODRIVER=disk unless
//     set otherwise; the samples go to a temporary file). This driver has no clock of its own: it
//     takes each period when its callback runs, so a frame sounds at the time of its callback plus
//     its place in the period. That is the time the figures use.
//   - an emulated sound card: a thread that takes a period at each tick of a steady clock running
//     50 ppm fast (a card's crystal is never exact), calling the same renderer as SDL would, a
//     little late each time as a woken thread is. A frame sounds at its place on that steady line.
// The keying timer runs on RealClock at one unit per tick and plays a square dot every second
// tick, stamped with the time the tick ran (as the keying tick does) or with its deadline. The
// onsets are found in the samples, and each is set against the ideal grid (tick k at k units):
//   - the constant offset is the latency, printed as median and p99 of (sound time - command time);
//   - the rest is the onset error: median, p99 and maximum of |offset - median offset|.
// The mixer's CPU cost is the time spent in Mixer::render per second of audio.

#include "platform/periodic_timer.h"
#include "platform/real_clock.h"
#include "platform/sdl_audio_device.h"
#include "sound/device_audio_system.h"
#include "sound/frame_clock.h"
#include "sound/mixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using tavy::TimeNs;
constexpr int kPeriodFrames = tavy::DeviceAudioSystem::kPeriodFrames;

struct CallbackRecord {
    TimeNs now_ns;
    std::int64_t first_frame;
};

// The device's renderer, as DeviceAudioSystem runs it, plus a record of every callback and of the
// onsets in what it rendered.
class RecordingRenderer : public tavy::SdlAudioDevice::Renderer {
public:
    RecordingRenderer(tavy::Mixer& mixer, const tavy::Clock& clock, tavy::DevicePacing pacing)
        : m_mixer(mixer), m_clock(clock),
          m_frame_clock(kPeriodFrames, tavy::DeviceAudioSystem::kLatencyNs, pacing),
          m_records(1 << 16), m_onsets(1 << 16) {}

    void renderAudio(float* stereo, int frames) noexcept override {
        const TimeNs now = m_clock.now();
        const std::int64_t first = m_mixer.firstFrame();
        const tavy::FrameMap map = m_frame_clock.onCallback(now, first);
        const TimeNs before = tavy::monotonicNs();
        m_mixer.render(stereo, frames, map);
        m_render_ns.fetch_add(tavy::monotonicNs() - before, std::memory_order_relaxed);

        std::size_t n = m_onset_count.load(std::memory_order_relaxed);
        for (int i = 0; i < frames; ++i) {
            const bool sounding = std::fabs(stereo[2 * i]) > 0.1f;
            if (sounding && !m_sounding && n < m_onsets.size()) m_onsets[n++] = first + i;
            m_sounding = sounding;
        }
        m_onset_count.store(n, std::memory_order_release);
        const std::size_t r = m_record_count.load(std::memory_order_relaxed);
        if (r < m_records.size()) {
            m_records[r] = {now, first};
            m_record_count.store(r + 1, std::memory_order_release);
        }
    }

    std::vector<CallbackRecord> records() const {
        return {m_records.begin(),
                m_records.begin() + static_cast<std::ptrdiff_t>(m_record_count.load())};
    }
    std::vector<std::int64_t> onsets() const {
        return {m_onsets.begin(),
                m_onsets.begin() + static_cast<std::ptrdiff_t>(m_onset_count.load())};
    }
    double cpuUsPerAudioSecond() const {
        const double audio_s =
            static_cast<double>(m_record_count.load()) * kPeriodFrames / tavy::kMixerRateHz;
        return static_cast<double>(m_render_ns.load()) / 1e3 / audio_s;
    }

private:
    tavy::Mixer& m_mixer;
    const tavy::Clock& m_clock;
    tavy::FrameClock m_frame_clock;
    std::vector<CallbackRecord> m_records;
    std::atomic<std::size_t> m_record_count{0};
    std::vector<std::int64_t> m_onsets;
    std::atomic<std::size_t> m_onset_count{0};
    bool m_sounding = false;
    std::atomic<TimeNs> m_render_ns{0};
};

// A sound card's stand-in: takes a period at every tick of its steady clock, late by the thread's
// wake-up. Ticks are at start + k * period / (1 + 50 ppm).
class EmulatedCard {
public:
    static constexpr double kCrystalPpm = 50.0;

    explicit EmulatedCard(tavy::SdlAudioDevice::Renderer& renderer)
        : m_renderer(renderer), m_start_ns(tavy::monotonicNs() + 10 * tavy::kNsPerMs),
          m_thread([this] { run(); }) {}
    ~EmulatedCard() {
        m_stop = true;
        m_thread.join();
    }
    // When the card plays frame f (monotonic ns).
    double soundsAtNs(std::int64_t frame) const {
        return static_cast<double>(m_start_ns) +
               static_cast<double>(frame) * periodNs() / kPeriodFrames;
    }

private:
    static double periodNs() {
        return kPeriodFrames * 1e9 / tavy::kMixerRateHz / (1.0 + kCrystalPpm * 1e-6);
    }
    void run() {
        std::vector<float> buffer(2 * kPeriodFrames);
        for (std::int64_t k = 0; !m_stop; ++k) {
            const auto deadline =
                m_start_ns + static_cast<TimeNs>(std::llround(static_cast<double>(k) * periodNs()));
            const timespec ts{static_cast<time_t>(deadline / 1'000'000'000),
                              static_cast<long>(deadline % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
            m_renderer.renderAudio(buffer.data(), kPeriodFrames);
        }
    }

    tavy::SdlAudioDevice::Renderer& m_renderer;
    const TimeNs m_start_ns;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The keying timer's stand-in: a dot every second tick.
struct Keyer {
    tavy::Mixer* mixer = nullptr;
    const tavy::Clock* clock = nullptr;
    std::vector<TimeNs> stamps; // allocated before the timer starts
    std::vector<int> ticks;
    std::atomic<std::size_t> plays{0};
    int tick = 0;
    int max_plays = 0;
    bool stamp_deadline = false;
    TimeNs period_ns = 0;

    static void onTick(unsigned, void* user) {
        auto* keyer = static_cast<Keyer*>(user);
        ++keyer->tick;
        if (keyer->tick % 2 != 1) return;
        const std::size_t n = keyer->plays.load(std::memory_order_relaxed);
        if (static_cast<int>(n) >= keyer->max_plays) return;
        TimeNs t = keyer->clock->now();
        if (keyer->stamp_deadline) {
            // The deadline on the practice clock: the timer's start, moved to the clock's origin.
            const TimeNs origin = tavy::monotonicNs() - t;
            t = tavy::PeriodicTimer::current()->startNs() - origin + keyer->tick * keyer->period_ns;
        }
        keyer->mixer->play(0, false, t);
        keyer->stamps[n] = t;
        keyer->ticks[n] = keyer->tick;
        keyer->plays.store(n + 1, std::memory_order_release);
    }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// A square dot of one unit at 330 Hz cut to whole cycles, as DIRSOUND cuts it; its first frame is
// already off the centre, so its onset is exact.
void makeDot(tavy::Mixer& mixer, unsigned unit_ms) {
    const std::uint32_t cycles = std::max(1u, unit_ms * 330u / 1000u);
    const auto frames = static_cast<std::uint32_t>(cycles * tavy::kMixerRateHz / 330);
    std::vector<std::uint8_t> bytes(std::size_t{frames} * tavy::kSlotFrameBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const bool high = std::sin(2 * M_PI * 330.0 * i / tavy::kMixerRateHz) >= 0;
        bytes[2 * i] = bytes[2 * i + 1] = high ? 200 : 56;
    }
    mixer.createBuffer(0, bytes);
    mixer.setSlotVolume(0);
    mixer.setSlotsRunning(true);
}

void key(Keyer& keyer, tavy::RealClock& clock, unsigned unit_ms, int seconds, bool deadline) {
    keyer.clock = &clock;
    keyer.stamp_deadline = deadline;
    keyer.period_ns = unit_ms * tavy::kNsPerMs;
    keyer.max_plays = static_cast<int>(static_cast<unsigned>(seconds) * 1000 / (2 * unit_ms));
    keyer.stamps.resize(static_cast<std::size_t>(keyer.max_plays));
    keyer.ticks.resize(static_cast<std::size_t>(keyer.max_plays));
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the frame clock settles
    const unsigned timer =
        clock.startTimer(unit_ms, std::max(2u, unit_ms / 2), &Keyer::onTick, &keyer);
    while (keyer.plays.load() < static_cast<std::size_t>(keyer.max_plays))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.killTimer(timer);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the last dot sounds
}

// Prints the figures from when each onset sounded (ns on the practice clock, in order). Each dot
// is matched to the onset nearest to its command time plus the latency; a dot whose onset is more
// than a unit off (lost, or run together with its neighbour by a late start) is counted apart.
bool report(const Keyer& keyer, unsigned unit_ms, const std::vector<double>& sounded_ns,
            double cpu_us) {
    const std::size_t plays = keyer.plays.load();
    const auto latency_ns = static_cast<double>(tavy::DeviceAudioSystem::kLatencyNs);
    std::vector<double> latency_ms, grid_ms;
    std::size_t unmatched = 0;
    for (std::size_t k = 0; k < plays; ++k) {
        const double expected = static_cast<double>(keyer.stamps[k]) + latency_ns;
        auto it = std::lower_bound(sounded_ns.begin(), sounded_ns.end(), expected);
        if (it == sounded_ns.end() ||
            (it != sounded_ns.begin() && expected - *(it - 1) < *it - expected))
            --it;
        if (sounded_ns.empty() || std::fabs(*it - expected) > unit_ms * 1e6) {
            ++unmatched;
            continue;
        }
        latency_ms.push_back((*it - static_cast<double>(keyer.stamps[k])) / 1e6);
        grid_ms.push_back(*it / 1e6 - keyer.ticks[k] * static_cast<double>(unit_ms));
    }
    const double constant = percentile(grid_ms, 0.5);
    std::vector<double> errors;
    for (double g : grid_ms)
        errors.push_back(std::fabs(g - constant));
    std::printf("  onset error: median %.3f ms, p99 %.3f ms, max %.3f ms (%zu dots, %zu lost or "
                "merged)\n",
                percentile(errors, 0.5), percentile(errors, 0.99), percentile(errors, 1.0), plays,
                unmatched);
    std::printf("  latency:     median %.3f ms, p99 %.3f ms\n", percentile(latency_ms, 0.5),
                percentile(latency_ms, 0.99));
    std::printf("  mixer CPU:   %.1f us per second of audio\n", cpu_us);
    return !grid_ms.empty();
}

bool runSdl(int cpm, bool deadline, int seconds, const std::filesystem::path& file) {
    const unsigned unit_ms = 6000u / static_cast<unsigned>(cpm);
    std::printf("\nSDL %s driver, %d cpm, ticks stamped with their %s\n",
                std::getenv("SDL_AUDIODRIVER"), cpm, deadline ? "deadline" : "run time");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    tavy::RealClock clock;
    tavy::Mixer mixer;
    makeDot(mixer, unit_ms);
    // The pacing is known once the device is open; the disk and dummy drivers pace by callbacks.
    RecordingRenderer renderer(mixer, clock, tavy::DevicePacing::Callbacks);
    std::string error;
    auto device = tavy::SdlAudioDevice::open(0, tavy::kMixerRateHz, kPeriodFrames, renderer, error);
    if (!device || !device->pacedByCallbacks()) {
        std::printf("  needs SDL's disk or dummy driver: %s\n", error.c_str());
        return false;
    }
    device->start();
    Keyer keyer;
    keyer.mixer = &mixer;
    key(keyer, clock, unit_ms, seconds, deadline);
    device.reset();

    // A frame sounds when its callback ran, plus its place in the period.
    const auto records = renderer.records();
    std::vector<double> sounded_ns;
    for (const std::int64_t frame : renderer.onsets()) {
        auto it = std::upper_bound(
            records.begin(), records.end(), frame,
            [](std::int64_t f, const CallbackRecord& r) { return f < r.first_frame; });
        const CallbackRecord& r = *(it == records.begin() ? it : it - 1);
        sounded_ns.push_back(static_cast<double>(r.now_ns) +
                             static_cast<double>(frame - r.first_frame) * 1e9 / tavy::kMixerRateHz);
    }
    return report(keyer, unit_ms, sounded_ns, renderer.cpuUsPerAudioSecond());
}

bool runEmulatedCard(int cpm, bool deadline, int seconds) {
    const unsigned unit_ms = 6000u / static_cast<unsigned>(cpm);
    std::printf("\nemulated sound card (+%.0f ppm), %d cpm, ticks stamped with their %s\n",
                EmulatedCard::kCrystalPpm, cpm, deadline ? "deadline" : "run time");
    tavy::RealClock clock;
    const TimeNs origin_ns = tavy::monotonicNs() - clock.now();
    tavy::Mixer mixer;
    makeDot(mixer, unit_ms);
    RecordingRenderer renderer(mixer, clock, tavy::DevicePacing::OwnClock);
    Keyer keyer;
    keyer.mixer = &mixer;
    std::vector<double> sounded_ns;
    {
        EmulatedCard card(renderer);
        key(keyer, clock, unit_ms, seconds, deadline);
        for (const std::int64_t frame : renderer.onsets())
            sounded_ns.push_back(card.soundsAtNs(frame) - static_cast<double>(origin_ns));
    }
    return report(keyer, unit_ms, sounded_ns, renderer.cpuUsPerAudioSecond());
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    setenv("SDL_AUDIODRIVER", "disk", 0);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("wave_device_bench." + std::to_string(getpid()));
    std::printf("period %d frames (%.1f ms), latency %.1f ms\n", kPeriodFrames,
                kPeriodFrames * 1000.0 / tavy::kMixerRateHz,
                static_cast<double>(tavy::DeviceAudioSystem::kLatencyNs) / 1e6);
    bool ok = true;
    for (const int cpm : {50, 500})
        for (const bool deadline : {false, true}) {
            ok = runSdl(cpm, deadline, seconds, file) && ok;
            ok = runEmulatedCard(cpm, deadline, seconds) && ok;
        }
    std::filesystem::remove(file);
    return ok ? 0 : 1;
}
