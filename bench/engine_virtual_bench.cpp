// How much faster than real time the engine runs on the virtual clock: a 10,000-character text at
// 50 characters per minute through a tone stream with no sound output, queued the way the practice
// thread queues it (250 ms waits while the queue is nearly full). Prints the speed-up of each run
// and their median and worst.
//
// Then the cost of one timer callback, called directly on a stream whose clock starts no timer:
// the keying tick playing text, and the decoder tick following a key that changes every few ticks.
// Prints the median and p99 in ns (steady_clock around each call, its own cost included).

#include "engine/show_char_sink.h"
#include "engine/tone_stream.h"
#include "engine/tone_stream_probe.h"
#include "platform/virtual_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tavy;

class CountingSink : public ShowCharSink {
public:
    void postShowChar(std::uint32_t, TimeNs) noexcept override { ++posts; }
    long posts = 0;
};

// Five-letter groups and spaces from a fixed sequence: a practice text of exactly `length` bytes.
std::string practiceText(std::size_t length) {
    std::string text;
    unsigned state = 12345;
    while (text.size() < length) {
        if (text.size() % 6 == 5) {
            text += ' ';
            continue;
        }
        state = state * 1103515245u + 12345u;
        text += static_cast<char>('A' + (state >> 16) % 26);
    }
    return text;
}

// A clock that starts no timer: the benchmark calls the callbacks itself.
class ManualClock : public VirtualClock {
public:
    unsigned startTimer(unsigned, unsigned, TimerCallback, void*) override { return 0; }
};

class ToggledKey : public KeySource {
public:
    int readKey() noexcept override { return (++m_reads / 7) % 2 != 0 ? KEY_DOT : 0; }

private:
    long m_reads = 0;
};

void printPercentiles(const char* what, std::vector<double>& ns) {
    std::sort(ns.begin(), ns.end());
    std::printf("%s: median %.0f ns, p99 %.0f ns, max %.0f ns over %zu ticks\n", what,
                ns[ns.size() / 2], ns[ns.size() * 99 / 100], ns.back(), ns.size());
}

template <typename Fill>
std::vector<double> timeTicks(TimerCallback tick, TONESTM& stream, int ticks, Fill refill) {
    std::vector<double> ns;
    ns.reserve(static_cast<std::size_t>(ticks));
    for (int i = 0; i < ticks; ++i) {
        refill();
        const auto start = std::chrono::steady_clock::now();
        tick(0, &stream);
        const auto end = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    return ns;
}

void tickCosts(const std::string& text) {
    ManualClock clock;
    CountingSink sink;
    ToneParams params;
    std::size_t next = 0;
    TONESTM keying(0, params, -1, nullptr, 0, nullptr, StreamLinks{clock, sink});
    std::vector<double> keying_ns = timeTicks(&TONESTM::onKeyingTimer, keying, 200'000, [&] {
        if (keying.Pending() == 0)
            keying.PutChar(static_cast<std::uint8_t>(text[next++ % text.size()]));
    });
    printPercentiles("keying tick", keying_ns);

    ToggledKey key;
    TONESTM decoder(8, params, -1, nullptr, STM_KEYER, nullptr,
                    StreamLinks{clock, sink, nullptr, nullptr, &key});
    std::vector<double> decode_ns = timeTicks(&TONESTM::onDecodeTimer, decoder, 200'000, [] {});
    printPercentiles("decoder tick", decode_ns);
}

struct Run {
    double virtual_s;
    double wall_s;
    int ticks;
    long posts;
};

Run runOnce(const std::string& text) {
    VirtualClock clock;
    CountingSink sink;
    ToneParams params;
    params.SpeedCpm = 50;
    const auto start = std::chrono::steady_clock::now();
    TONESTM stream(0, params, -1, nullptr, 0, nullptr, StreamLinks{clock, sink});
    stream.start();
    for (const char c : text) {
        while (stream.PutChar(static_cast<std::uint8_t>(c)) == 0)
            clock.sleepMs(250);
    }
    while (stream.Pending() != 0)
        clock.sleepMs(250);
    stream.Finish();
    const auto end = std::chrono::steady_clock::now();
    return {static_cast<double>(clock.now()) / 1e9,
            std::chrono::duration<double>(end - start).count(), ToneStreamProbe(stream).tickCount(),
            sink.posts};
}

} // namespace

int main() {
    const std::string text = practiceText(10'000);
    constexpr int kRuns = 7;
    std::vector<double> speedups;
    for (int i = 0; i < kRuns; ++i) {
        const Run run = runOnce(text);
        const double speedup = run.virtual_s / run.wall_s;
        speedups.push_back(speedup);
        std::printf("run %d: %.0f s of practice in %.3f s, %d ticks (%.0f ns each), %ld posts, "
                    "%.0fx real time\n",
                    i + 1, run.virtual_s, run.wall_s, run.ticks, run.wall_s * 1e9 / run.ticks,
                    run.posts, speedup);
    }
    std::sort(speedups.begin(), speedups.end());
    std::printf("speed-up over %d runs: median %.0fx, worst %.0fx\n", kRuns, speedups[kRuns / 2],
                speedups.front());
    tickCosts(text);
    return 0;
}
