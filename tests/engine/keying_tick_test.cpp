// The keying timer's timeline on the virtual clock. Every expected time is worked out by hand from
// the timing rules: the stream is built at 0 and ticks every unit (120 ms at speed 50), so text
// queued at 0 starts at the first tick, 120. A dot is on for 1 tick, a dash for 3, each followed by
// 1 tick of silence; the letter gap adds 2 ticks and the character is posted at its end.

#include "engine/engine_support.h"
#include "engine/tone_stream_probe.h"

#include "engine/control_records.h"
#include "engine/tone_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace tavy {
namespace {

using test::ms;
using test::StreamRig;
using Events = std::vector<std::string>;

TEST(KeyingTick, E_thenT_atUnitsOf120ms) {
    StreamRig rig;
    rig.put("ET");
    rig.runTo(2000);
    EXPECT_EQ(rig.events(), (Events{
                                "120 on1", "240 off1", "480 show E",  // E posted 240 after its tone
                                "600 on2", "960 off2", "1200 show T", // 360 of silence before T
                            }));
}

TEST(KeyingTick, PARIS_queuedAt500_playsOnTheTicksOfTheTimingTable) {
    StreamRig rig;
    rig.runTo(500);
    rig.put("PARIS ");
    rig.runTo(7000);
    const Events tones = rig.tones();
    ASSERT_GE(tones.size(), 3u);
    EXPECT_EQ(tones[0], "600 on1");
    EXPECT_EQ(tones[1], "720 off1");
    EXPECT_EQ(rig.shows(), (Events{"2160 show P", "3120 show A", "4320 show R", "5040 show I",
                                   "6000 show S", "6480 show SP"}));
    // A's first tone: P took 14 ticks from 600.
    EXPECT_NE(std::find(tones.begin(), tones.end(), "2280 on1"), tones.end());
    // The last tone, S's third dot, ends 2 ticks before S is posted.
    EXPECT_EQ(tones.back(), "5760 off1");
}

TEST(KeyingTick, prosign_runsItsLettersTogether) {
    StreamRig rig;
    rig.put("[AR]E");
    rig.runTo(2600);
    EXPECT_EQ(rig.events(), (Events{
                                "120 show [",
                                "120 on1",
                                "240 off1",
                                "360 on2",
                                "720 off2",
                                "720 show A", // at the end of A's last element
                                "840 on1",
                                "960 off1",
                                "1080 on2",
                                "1440 off2",
                                "1560 on1",
                                "1680 off1",
                                "1680 show R",
                                "1800 show ]",
                                "2160 on1", // 4 units after R's last tone
                                "2280 off1",
                                "2520 show E",
                            }));
}

TEST(KeyingTick, wordSpace_leavesSevenUnitsOfSilence) {
    StreamRig rig;
    rig.put("A B");
    rig.runTo(2000);
    EXPECT_EQ(rig.events(), (Events{
                                "120 on1",
                                "240 off1",
                                "360 on2",
                                "720 off2",
                                "960 show A",
                                "1440 show SP",
                                "1560 on2", // 840 ms after A's last tone
                                "1920 off2",
                            }));
}

TEST(KeyingTick, newLine_postsAndPausesCrMs) {
    StreamRig::Options options;
    options.cr_ms = 1000; // 1000 / 120 = 8, so the next fetch comes 8 + 2 ticks later
    StreamRig rig(options);
    rig.put("E\nE");
    rig.runTo(2000);
    EXPECT_EQ(rig.events(), (Events{"120 on1", "240 off1", "480 show E", "600 show 0xA", "1800 on1",
                                    "1920 off1"}));
}

TEST(KeyingTick, codeDisplay_postsElementsAndSeparators) {
    StreamRig::Options options;
    options.flags = STM_CODEDISP;
    StreamRig rig(options);
    rig.put("A [AR]\n\\^");
    rig.runTo(4000);
    EXPECT_EQ(rig.shows(), (Events{
                               "240 show 0xFFA5",
                               "720 show -",
                               "960 show SP", // A
                               "1200 show SP",
                               "1440 show SP", // the space
                               // [AR]: no brackets, no separator between the letters
                               "1680 show 0xFFA5",
                               "2160 show -",
                               "2400 show 0xFFA5",
                               "2880 show -",
                               "3120 show 0xFFA5",
                               // ] and its letter gap post nothing; then the new line
                               "3600 show 0xA",
                           }));
    rig.runTo(6000);
    const Events shows = rig.shows();
    // The CR pause: 1000 / 120 = 8, so the next fetch is 10 ticks after the new line.
    EXPECT_EQ(shows[shows.size() - 2], "4800 show \\");
    EXPECT_EQ(shows.back(), "4800 show ^");
}

TEST(KeyingTick, measurement_countsFiftyTicksForPARIS) {
    StreamRig rig;
    rig.stream->MarkStart();
    rig.put("PARIS ");
    rig.stream->MarkEnd();
    EXPECT_EQ(rig.stream->Finish(), 6000u);
    EXPECT_EQ(ToneStreamProbe(*rig.stream).measTicks(), 50);
}

// A clock that lets the idle ticks pass unrun (RealClock) gets the same timeline and the same
// measurement as one that runs every tick, in far fewer wake-ups of the timer.
TEST(KeyingTick, idleTicksLetPass_changeNothingButTheWakeUps) {
    const char* kText = "PARIS [SK] TEST\r0A5";
    const auto run = [&](Clock* clock) {
        StreamRig::Options options;
        options.cr_ms = 500;
        StreamRig rig(options, clock);
        rig.stream->MarkStart();
        rig.put(kText);
        rig.stream->MarkEnd();
        const unsigned meas_ms = rig.stream->Finish();
        return std::tuple(rig.events(), meas_ms, ToneStreamProbe(*rig.stream).measTicks(),
                          ToneStreamProbe(*rig.stream).tickCount());
    };
    VirtualClock every_tick;
    test::IdleSkippingClock skipping;
    const auto expected = run(&every_tick);
    ASSERT_GT(std::get<0>(expected).size(), 50u);
    EXPECT_EQ(run(&skipping), expected);
    EXPECT_GT(skipping.skipped, 0);
    // A dash's middle, the letter and word gaps and the new line's pause: over a third.
    EXPECT_GT(skipping.skipped * 3, skipping.ran);
}

TEST(KeyingTick, pause_letsTheDashAndItsGapFinish_andFetchesNothingMore) {
    StreamRig::Options options;
    options.with_pause = true;
    StreamRig rig(options);
    rig.put("TE");
    rig.vclock->at(ms(200), [&] { rig.pause.value = true; }); // in the middle of T's dash
    rig.vclock->at(ms(1000), [&] { rig.pause.value = false; });
    rig.runTo(1500);
    EXPECT_EQ(rig.events(), (Events{"120 on2", "480 off2", "720 show T", "1080 on1", "1200 off1",
                                    "1440 show E"}));
}

TEST(KeyingTick, Clear_letsTheCurrentCharacterFinish_thenPlaysWhatCameAfter) {
    StreamRig rig;
    rig.put("TEEE");
    rig.runTo(300); // in the middle of T's dash
    rig.stream->Clear();
    rig.put("I");
    rig.runTo(1500);
    EXPECT_EQ(rig.events(), (Events{"120 on2", "480 off2", "720 show T", "840 on1", "960 off1",
                                    "1080 on1", "1200 off1", "1440 show I"}));
}

TEST(KeyingTick, alphabetSwitches_arePostedWithoutTakingTime) {
    StreamRig rig;
    rig.put("\\\xB2^E"); // \ ｲ ^ E
    rig.runTo(1500);
    EXPECT_EQ(rig.events(),
              (Events{"120 show \\", "120 on1", "240 off1", "360 on2", "720 off2", "960 show 0xB2",
                      "1080 show ^", "1080 on1", "1200 off1", "1440 show E"}));
}

TEST(KeyingTick, rts_followsTheTone_withOutputNone) {
    StreamRig::Options options;
    options.with_port = true;
    StreamRig rig(options);
    rig.put("A");
    rig.runTo(500);
    EXPECT_TRUE(rig.port->rts);
    rig.runTo(1000);
    EXPECT_FALSE(rig.port->rts);
    EXPECT_EQ(rig.events(), (Events{"120 on1", "120 rts+", "240 off1", "240 rts-", "360 on2",
                                    "360 rts+", "720 off2", "720 rts-", "960 show A"}));
}

TEST(KeyingTick, toneDispatch_callsTheOutputBeforeTheRtsLine) {
    StreamRig::Options options;
    options.with_port = true;
    options.with_output = true;
    StreamRig rig(options);
    rig.put("E");
    rig.runTo(300);
    EXPECT_EQ(rig.events(), (Events{"120 on1", "120 out.on1", "120 rts+", "240 off1",
                                    "240 out.off1", "240 rts-"}));
}

TEST(KeyingTick, unknownControl_isConsumedAndTheRestOfTheTickSkipped) {
    static constexpr CodeEntry kUnknown{0, 9, 0};
    StreamRig rig;
    rig.stream->PutEntry(&kUnknown);
    rig.put("E");
    rig.runTo(500);
    EXPECT_EQ(rig.events(), (Events{"240 on1", "360 off1"}));
}

TEST(KeyingTick, countsEveryTick_whileIdle) {
    StreamRig rig;
    rig.runTo(1200);
    EXPECT_EQ(ToneStreamProbe(*rig.stream).tickCount(), 10);
}

} // namespace
} // namespace tavy
