// From a key edge to the side tone's ToneOn on RealClock, in send practice with a straight key:
// the keyboard reports a press (as the window's key event does), and the time from that moment to
// the call that switches the tone on is measured, with the instant side tone off (the tone waits
// for the decoder's next 10 ms tick) and on (the edge wakes the timer).
//
//   side_tone_latency_bench [presses]     default 200 per setting
//
// Prints the median, p99 and maximum in ms for each setting.

#include "engine/show_char_sink.h"
#include "engine/tone_output.h"
#include "engine/tone_stream.h"
#include "platform/keyboard_key_state.h"
#include "platform/real_clock.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace tavy;

// Notes the clock's time of each ToneOn call (not the time it carries: the moment it is issued).
class StampingOutput final : public ToneOutput {
public:
    StampingOutput(const Clock& clock, std::vector<TimeNs>& issued)
        : m_clock(clock), m_issued(issued) {}
    void setTone(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void toneOn(int, TimeNs) noexcept override {
        const std::size_t n = count.load(std::memory_order_relaxed);
        if (n < m_issued.size()) m_issued[n] = m_clock.now();
        count.store(n + 1, std::memory_order_release);
    }
    void toneOff(int, TimeNs) noexcept override {}
    std::atomic<std::size_t> count{0};

private:
    const Clock& m_clock;
    std::vector<TimeNs>& m_issued;
};

class NoShow final : public ShowCharSink {
public:
    void postShowChar(std::uint32_t, TimeNs) noexcept override {}
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void measure(bool instant, int presses) {
    RealClock clock;
    KeyboardKeyState keyboard;
    NoShow show;
    std::vector<TimeNs> pressed(static_cast<std::size_t>(presses));
    std::vector<TimeNs> issued(static_cast<std::size_t>(presses));
    auto output = std::make_unique<StampingOutput>(clock, issued);
    StampingOutput& stamps = *output;
    ToneParams params;
    params.InstantSideTone = instant;
    StreamLinks links{clock, show, nullptr, nullptr, &keyboard, nullptr, nullptr};
    TONESTM stream(kFirstSendMode, params, -1, nullptr, 0, std::move(output), links);
    stream.start();
    clock.sleepMs(50);

    std::mt19937 random(1);
    std::uniform_int_distribution<int> gap_ms(15, 35); // presses fall anywhere between ticks
    for (int i = 0; i < presses; ++i) {
        clock.sleepMs(gap_ms(random));
        pressed[static_cast<std::size_t>(i)] = clock.now();
        keyboard.keyEvent(ModifierKey::ShiftLeft, true, false);
        clock.sleepMs(gap_ms(random));
        keyboard.keyEvent(ModifierKey::ShiftLeft, false, false);
    }
    clock.sleepMs(50);
    stream.Finish();

    const std::size_t seen = std::min(stamps.count.load(std::memory_order_acquire), pressed.size());
    std::vector<double> latency_ms;
    for (std::size_t i = 0; i < seen; ++i)
        latency_ms.push_back(static_cast<double>(issued[i] - pressed[i]) / 1e6);
    if (latency_ms.empty()) {
        std::printf("%-22s no tone switched\n", instant ? "instant side tone" : "ticked side tone");
        return;
    }
    std::printf("%-22s presses %zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n",
                instant ? "instant side tone" : "ticked side tone", seen,
                percentile(latency_ms, 0.5), percentile(latency_ms, 0.99),
                *std::max_element(latency_ms.begin(), latency_ms.end()));
}

} // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::printf("key edge -> ToneOn on RealClock, straight key\n");
    measure(false, presses);
    measure(true, presses);
    return 0;
}
