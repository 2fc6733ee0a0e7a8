// The tone stream between a real practice thread (the test) and a real timer thread on RealClock,
// at 500 characters per minute (12 ms units). These check what arrives, not when; the timing is
// tested on the virtual clock.

#include "engine/tone_stream.h"

#include "platform/real_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>

namespace tavy {
namespace {

// Collects posts from the timer thread without locks; read after Finish (Running's release and
// acquire order the posts before it).
class CollectingSink : public ShowCharSink {
public:
    void postShowChar(std::uint32_t w, TimeNs) noexcept override {
        const int n = m_count.load(std::memory_order_relaxed);
        if (n < static_cast<int>(m_posts.size())) m_posts[static_cast<std::size_t>(n)] = w;
        m_count.store(n + 1, std::memory_order_release);
    }
    std::string text() const {
        std::string result;
        const int n = m_count.load(std::memory_order_acquire);
        for (int i = 0; i < n && i < static_cast<int>(m_posts.size()); ++i) {
            result += static_cast<char>(m_posts[static_cast<std::size_t>(i)]);
        }
        return result;
    }

private:
    std::array<std::uint32_t, 1024> m_posts{};
    std::atomic<int> m_count{0};
};

class CountingTrace : public EngineTrace {
public:
    void tone(TimeNs, bool on, int) noexcept override { (on ? ons : offs).fetch_add(1); }
    void rts(TimeNs, bool) noexcept override {}
    void out(TimeNs, const char*, int, const int*) noexcept override {}
    std::atomic<int> ons{0};
    std::atomic<int> offs{0};
};

class HeldKey : public KeySource {
public:
    int readKey() noexcept override { return bits.load(std::memory_order_relaxed); }
    std::atomic<int> bits{0};
};

ToneParams fastParams() {
    ToneParams params;
    params.SpeedCpm = 500;
    return params;
}

void waitDrained(TONESTM& stream, Clock& clock) {
    while (stream.Pending() != 0)
        clock.sleepMs(10);
}

TEST(TONESTMThreaded, everyQueuedCharacterIsPlayedAndPosted) {
    RealClock clock;
    CollectingSink sink;
    TONESTM stream(0, fastParams(), -1, nullptr, 0, nullptr, StreamLinks{clock, sink});
    stream.start();
    for (const char c : std::string("PARIS "))
        ASSERT_GT(stream.PutChar(static_cast<std::uint8_t>(c)), 0);
    waitDrained(stream, clock);
    stream.Finish();
    EXPECT_FALSE(stream.running());
    EXPECT_EQ(sink.text(), "PARIS ");
}

TEST(TONESTMThreaded, Clear_whileTheTimerPlays_dropsTheRestButNotWhatFollows) {
    RealClock clock;
    CollectingSink sink;
    TONESTM stream(0, fastParams(), -1, nullptr, 0, nullptr, StreamLinks{clock, sink});
    stream.start();
    for (int i = 0; i < 200; ++i)
        ASSERT_GT(stream.PutChar('E'), 0);
    clock.sleepMs(100);
    stream.Clear();
    stream.PutChar('T');
    waitDrained(stream, clock);
    stream.Finish();
    const std::string text = sink.text();
    ASSERT_GE(text.size(), 2u);
    EXPECT_LT(text.size(), 200u);
    EXPECT_EQ(text.back(), 'T');
    EXPECT_EQ(text.find_first_not_of('E'), text.size() - 1);
}

TEST(TONESTMThreaded, sendPractice_followsAKeyHeldFromAnotherThread) {
    RealClock clock;
    CollectingSink sink;
    CountingTrace trace;
    HeldKey keyboard;
    TONESTM stream(8, fastParams(), -1, nullptr, 0, nullptr,
                   StreamLinks{clock, sink, nullptr, &trace, &keyboard});
    stream.start();
    // Each change lasts many 10 ms ticks, so a busy machine cannot hide one.
    clock.sleepMs(50);
    keyboard.bits = KEY_DOT;
    clock.sleepMs(100);
    keyboard.bits = 0;
    clock.sleepMs(100);
    keyboard.bits = KEY_DOT; // held when the session ends
    clock.sleepMs(100);
    stream.Finish();
    EXPECT_EQ(trace.ons.load(), 2);
    // The initialising tick's, the release's, and End's with the key still held.
    EXPECT_EQ(trace.offs.load(), 3);
}

} // namespace
} // namespace tavy
