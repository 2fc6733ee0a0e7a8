// Send practice in real time: how long from a key-state change until the decoder's ToneOn command
// reaches the tone output (the moment a WAVE or MIDI output hands it to the mixer), and what the
// decoder costs. A straight key on the keyboard's key state is pressed and released at irregular
// moments on RealClock; the output stamps each ToneOn with the clock. Prints median, p99 and max
// latency and the process CPU use as a share of one core.
//
// Usage: decoder_latency_bench [presses]   (default 500, about 45 s)

#include "engine/show_char_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_params.h"
#include "engine/tone_stream.h"
#include "platform/keyboard_key_state.h"
#include "platform/real_clock.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace tavy;

class NoShow : public ShowCharSink {
public:
    void postShowChar(std::uint32_t, TimeNs) noexcept override {}
};

// Stamps the last ToneOn with the practice clock.
class StampingOutput : public ToneOutput {
public:
    explicit StampingOutput(const Clock& clock) : m_clock(clock) {}
    void setTone(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void toneOn(int, TimeNs) noexcept override {
        last_on.store(m_clock.now(), std::memory_order_release);
    }
    void toneOff(int, TimeNs) noexcept override {}
    std::atomic<TimeNs> last_on{-1};

private:
    const Clock& m_clock;
};

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    RealClock clock;
    NoShow show;
    KeyboardKeyState keyboard;
    auto output = std::make_unique<StampingOutput>(clock);
    StampingOutput* stamps = output.get();
    ToneParams params;
    params.SpeedCpm = 50;
    StreamLinks links{clock, show};
    links.keyboard = &keyboard;
    TONESTM stream(8, params, -1, nullptr, 0, std::move(output), links);
    stream.start();

    std::mt19937 random(42);
    std::uniform_int_distribution<int> gap_ms(40, 90);
    std::vector<double> latency_ms;
    latency_ms.reserve(static_cast<std::size_t>(presses));
    const double wall_start = static_cast<double>(clock.now()) / 1e9;
    const double cpu_start = cpuSeconds();
    for (int i = 0; i < presses; ++i) {
        clock.sleepMs(gap_ms(random));
        const TimeNs before = stamps->last_on.load(std::memory_order_acquire);
        const TimeNs pressed = clock.now();
        keyboard.setContacts(KEY_DOT);
        while (stamps->last_on.load(std::memory_order_acquire) == before)
            clock.sleepMs(1);
        latency_ms.push_back(
            static_cast<double>(stamps->last_on.load(std::memory_order_acquire) - pressed) / 1e6);
        clock.sleepMs(30);
        keyboard.setContacts(0);
    }
    const double wall = static_cast<double>(clock.now()) / 1e9 - wall_start;
    const double cpu = cpuSeconds() - cpu_start;
    stream.Finish();

    std::sort(latency_ms.begin(), latency_ms.end());
    std::printf("key change -> ToneOn, %d presses: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                presses, latency_ms[latency_ms.size() / 2],
                latency_ms[latency_ms.size() * 99 / 100], latency_ms.back());
    std::printf("process CPU %.3f s over %.1f s: %.2f%% of one core (decoder at 10 ms, plus this "
                "driver's 1 ms polling)\n",
                cpu, wall, 100.0 * cpu / wall);
    return 0;
}
