// The tone stream's construction, queueing and Finish.

#include "engine/engine_support.h"

#include "engine/tone_stream.h"
#include "engine/tone_stream_probe.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

using test::ms;
using test::StreamRig;

struct PutCharCase {
    std::uint8_t c;
    int result;
    int queued; // entries the call adds to the queue
};

TEST(TONESTM, PutChar_returnsUnitsForCharacters_andMinusOneOtherwise) {
    const PutCharCase cases[] = {
        {'E', 4, 1},  {' ', 4, 1},   {'A', 8, 1},   {'.', 20, 1},  {0xDE, 6, 1}, // ﾞ (Wabun)
        {'a', -1, 0}, {0x80, -1, 0}, {0xA0, -1, 0}, {0x00, -1, 0}, {'#', -1, 0}, {'[', -1, 1},
        {']', -1, 1}, {'\n', -1, 1}, {'\r', -1, 1}, {'\\', -1, 1}, {'^', -1, 1},
    };
    for (const PutCharCase& c : cases) {
        StreamRig rig;
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(rig.stream->PutChar(c.c), c.result);
        EXPECT_EQ(rig.stream->Pending(), c.queued);
    }
}

TEST(TONESTM, PutChar_returnsZero_whenQueueNearlyFull) {
    StreamRig rig;
    for (int i = 0; i < 240; ++i)
        ASSERT_EQ(rig.stream->PutChar('E'), 4) << i;
    EXPECT_EQ(rig.stream->Pending(), -1);
    EXPECT_EQ(rig.stream->PutChar('E'), 0);
    EXPECT_EQ(rig.stream->PutChar('['), 0);
    // The marks only meet Put's limit of 254 entries.
    for (int i = 240; i < 254; ++i)
        EXPECT_NE(rig.stream->PutEntry(nullptr), 0) << i;
    EXPECT_EQ(rig.stream->PutEntry(nullptr), 0);
}

TEST(TONESTM, marksStillFit_whenPutCharNoLongerDoes) {
    StreamRig rig;
    for (int i = 0; i < 240; ++i)
        rig.stream->PutChar('E');
    for (int i = 240; i < 254; ++i)
        rig.stream->MarkStart();
    // Exactly 254 held: MarkEnd did not fit.
    rig.stream->MarkEnd();
    int taken = 0;
    ToneStreamProbe probe(*rig.stream);
    while (probe.takeQueued() != 0)
        ++taken;
    EXPECT_EQ(taken, 254);
}

TEST(TONESTM, PutChar_looksUpTheCurrentAlphabetFirst_thenTheOther) {
    StreamRig rig;
    EXPECT_EQ(rig.stream->PutChar('('), 18);  // Latin -.--.
    EXPECT_EQ(rig.stream->PutChar(0xCE), 10); // ﾎ -.. from the Wabun table
    EXPECT_EQ(rig.stream->PutChar('\\'), -1); // Wabun at once, while nothing has played yet
    EXPECT_TRUE(rig.stream->wabun());
    EXPECT_EQ(rig.stream->PutChar('('), 22); // Wabun -.--.-
    EXPECT_EQ(rig.stream->PutChar('A'), 8);  // .- from the Latin table
    EXPECT_EQ(rig.stream->PutChar('^'), -1);
    EXPECT_FALSE(rig.stream->wabun());
    EXPECT_EQ(rig.stream->PutChar(')'), 22); // Latin -.--.-
}

// Each flag reaches what it governs, and the bits outside the four flags change nothing.
TEST(TONESTM, flags_eachReachesItsBehaviour_otherBitsNone) {
    struct Row {
        int flags;
        bool wabun;
        const char* shown; // what playing "E" posts
    };
    const Row rows[] = {
        {0, false, "480 show E"},
        {0x0F | 0x100, false, "480 show E"},
        {STM_CODEDISP, false, "240 show 0xFFA5, 480 show SP"},
        {STM_WABUN, true, "480 show E"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        StreamRig::Options options;
        options.flags = row.flags;
        StreamRig rig(options);
        EXPECT_EQ(rig.stream->wabun(), row.wabun);
        rig.put("E");
        rig.runTo(600);
        std::string shown;
        for (const std::string& event : rig.shows())
            shown += (shown.empty() ? "" : ", ") + event;
        EXPECT_EQ(shown, row.shown);
    }
}

TEST(TONESTM, AutoCrDots_followsSendAutoCR) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 10}, {2, 50}, {3, 100}, {4, 0}, {-1, 0}};
    for (const auto& [setting, dots] : cases) {
        StreamRig::Options options;
        options.send_auto_cr = setting;
        StreamRig rig(options);
        EXPECT_EQ(ToneStreamProbe(*rig.stream).autoCrDots(), dots) << setting;
    }
}

TEST(TONESTM, unitAndTimerResolution_followTheSpeed) {
    struct Case {
        int speed;
        unsigned unit_ms;
        unsigned res_ms;
    };
    for (const Case& c :
         {Case{5, 1200, 600}, Case{500, 12, 6}, Case{300, 20, 10}, Case{50, 120, 60}}) {
        StreamRig::Options options;
        options.speed_cpm = c.speed;
        StreamRig rig(options);
        EXPECT_EQ(ToneStreamProbe(*rig.stream).unitMs(), c.unit_ms) << c.speed;
        EXPECT_EQ(ToneStreamProbe(*rig.stream).timerRes(), c.res_ms) << c.speed;
    }
}

TEST(TONESTM, timerResolution_isClampedIntoTheClocksLimits) {
    struct Case {
        int speed;
        unsigned min_ms, max_ms, res_ms;
    };
    for (const Case& c : {Case{5, 1, 500, 500}, Case{500, 10, 500, 10}, Case{2000, 1, 500, 2},
                          Case{2000, 1, 1, 1}}) {
        test::LimitedClock clock(c.min_ms, c.max_ms);
        StreamRig::Options options;
        options.speed_cpm = c.speed;
        StreamRig rig(options, &clock);
        EXPECT_EQ(ToneStreamProbe(*rig.stream).timerRes(), c.res_ms) << c.speed << " " << c.min_ms;
    }
}

TEST(TONESTM, Finish_returnsAtOnce_whenTheTimerCouldNotStart) {
    test::NoTimerClock clock;
    StreamRig rig({}, &clock);
    EXPECT_FALSE(rig.stream->running());
    rig.put("PARIS ");
    EXPECT_EQ(rig.stream->Finish(), 0u);
    EXPECT_EQ(clock.now(), 0);
}

TEST(TONESTM, Finish_waitsUntilEndIsTaken_thenOneMorePoll) {
    StreamRig rig;
    rig.put("E");
    // E plays in ticks 120..480; End is taken at 600, seen by the poll at 600 (the tick at the
    // same instant runs first), and Finish sleeps 100 ms more.
    EXPECT_EQ(rig.stream->Finish(), 0u);
    EXPECT_FALSE(rig.stream->running());
    EXPECT_EQ(rig.clock->now(), ms(700));
    // The timer is gone: time moves on without ticks.
    const int ticks = ToneStreamProbe(*rig.stream).tickCount();
    rig.runTo(5000);
    EXPECT_EQ(ToneStreamProbe(*rig.stream).tickCount(), ticks);
}

TEST(TONESTM, Finish_getsEndIn_whenCalledOnAFullQueue) {
    StreamRig rig;
    for (int i = 0; i < 254; ++i)
        rig.stream->MarkStart();
    rig.stream->Finish(); // End did not fit at first; it would otherwise wait for ever
    EXPECT_FALSE(rig.stream->running());
}

TEST(TONESTM, Clear_thenFinish_returns) {
    StreamRig rig;
    rig.put("PARIS PARIS ");
    rig.runTo(300);
    rig.stream->Clear();
    rig.stream->Finish();
    EXPECT_FALSE(rig.stream->running());
    // P, in the middle of its elements at the Clear, finishes; nothing after it plays.
    EXPECT_EQ(rig.shows(), (std::vector<std::string>{"1680 show P"}));
}

TEST(TONESTM, destruction_withoutFinish_stopsTheTimer) {
    StreamRig rig;
    rig.put("PARIS ");
    rig.runTo(500);
    rig.stream.reset();
    rig.timeline.clear();
    rig.runTo(10'000);
    EXPECT_TRUE(rig.events().empty());
}

TEST(TONESTM, SetTone_reachesTheOutput) {
    StreamRig::Options options;
    options.with_output = true;
    StreamRig rig(options);
    rig.stream->SetTone(1, 69, 100, 40);
    EXPECT_EQ(rig.events(), (std::vector<std::string>{"0 out.setTone 1 69 100 40"}));
    StreamRig silent; // output 0: no object, nothing to call
    silent.stream->SetTone(1, 69, 100, 40);
    EXPECT_TRUE(silent.events().empty());
}

// The output is set up completely before anything can switch it: no timer exists before start(),
// and the first tick comes one period after it, in receive and in send practice.
TEST(TONESTM, nothingTicks_beforeStart) {
    struct Case {
        int mode;
        std::int64_t first_tick_ms; // after start
    };
    for (const Case& c : {Case{0, 120}, Case{8, 10}}) {
        SCOPED_TRACE(c.mode);
        test::Timeline timeline;
        test::TimerRecordingClock clock(timeline);
        StreamRig::Options options;
        options.mode = c.mode;
        options.with_output = true;
        options.started = false;
        StreamRig rig(options, &clock);
        rig.put("E");
        clock.advanceTo(ms(1000));
        EXPECT_EQ(ToneStreamProbe(*rig.stream).tickCount(), 0);
        EXPECT_FALSE(rig.stream->running());
        EXPECT_TRUE(timeline.all().empty()); // no timer was created
        EXPECT_TRUE(rig.events().empty());
        rig.stream->SetTone(1, 69, 100, 40);
        rig.stream->start();
        EXPECT_TRUE(rig.stream->running());
        clock.advanceTo(ms(1000 + c.first_tick_ms - 1));
        EXPECT_EQ(ToneStreamProbe(*rig.stream).tickCount(), 0);
        clock.advanceTo(ms(1000 + c.first_tick_ms));
        EXPECT_EQ(ToneStreamProbe(*rig.stream).tickCount(), 1);
        EXPECT_EQ(timeline.all(), (std::vector<std::string>{"1000 timer.start"}));
        // The output saw its set-up before anything else.
        const std::vector<std::string> events = rig.events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "0 out.setTone 1 69 100 40");
    }
}

TEST(TONESTM, Finish_returnsAtOnce_whenNeverStarted) {
    StreamRig::Options options;
    options.started = false;
    StreamRig rig(options);
    rig.put("E");
    EXPECT_EQ(rig.stream->Finish(), 0u);
    EXPECT_EQ(rig.clock->now(), 0);
    EXPECT_TRUE(rig.events().empty());
}

TEST(TONESTM, sendPractice_raisesDtrAtStart) {
    StreamRig::Options options;
    options.mode = 8;
    options.with_port = true;
    options.started = false;
    StreamRig rig(options);
    EXPECT_TRUE(ToneStreamProbe(*rig.stream).sendPractice());
    EXPECT_FALSE(rig.port->dtr);
    rig.stream->start();
    EXPECT_TRUE(rig.port->dtr);
    EXPECT_EQ(rig.events(), (std::vector<std::string>{"0 dtr+"}));
    rig.stream->Finish();
    rig.stream.reset();
    EXPECT_TRUE(rig.port->dtr); // until the practice thread closes the port
}

TEST(TONESTM, receivePractice_leavesDtrAlone_evenForNegativeModes) {
    for (const int mode : {-2, -1, 0, 7}) {
        StreamRig::Options options;
        options.mode = mode;
        options.with_port = true;
        StreamRig rig(options);
        EXPECT_FALSE(ToneStreamProbe(*rig.stream).sendPractice()) << mode;
        EXPECT_FALSE(rig.port->dtr) << mode;
    }
}

} // namespace
} // namespace tavy
