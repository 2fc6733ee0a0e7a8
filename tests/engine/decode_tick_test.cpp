// Send practice on the virtual clock: the decoder ticks every 10 ms from the stream's construction
// at 0, so its first tick (at 10) initialises and switches the side tone off. Key changes are
// scheduled on the clock and take effect at the tick of the same instant. Expected times are worked
// out by hand from the keying rules (D = dot length in ticks).

#include "engine/engine_support.h"

#include "engine/dot_history.h"
#include "engine/tone_stream.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

using test::ms;
using test::StreamRig;
using Events = std::vector<std::string>;

StreamRig::Options sendOptions(int flags, int speed_cpm = 50) {
    StreamRig::Options options;
    options.mode = 8;
    options.flags = flags;
    options.speed_cpm = speed_cpm;
    return options;
}

class DecodeTick : public ::testing::Test {
protected:
    void SetUp() override { programDotHistory().reset(); }

    // Keyboard contacts `bits` from `from_ms` until `to_ms`.
    static void press(StreamRig& rig, int bits, std::int64_t from_ms, std::int64_t to_ms) {
        rig.vclock->at(ms(from_ms), [&rig, bits] { rig.keyboard.bits |= bits; });
        rig.vclock->at(ms(to_ms), [&rig, bits] { rig.keyboard.bits &= ~bits; });
    }
};

TEST_F(DecodeTick, keyerDotTap_atSpeed50) {
    StreamRig::Options options = sendOptions(STM_KEYER);
    options.send_auto_cr = 1;
    StreamRig rig(options);
    press(rig, KEY_DOT, 1000, 1050);
    rig.runTo(3000);
    // D = 12: tone 120 ms; E at 2D = 240 ms after it, the space at 5D, the line feed at 10D.
    EXPECT_EQ(rig.events(), (Events{"10 off0", "1000 on0", "1120 off0", "1360 show E",
                                    "1720 show SP", "2320 show 0xA"}));
}

TEST_F(DecodeTick, keyerDotHeld_repeatsAfter130ms) {
    StreamRig rig(sendOptions(STM_KEYER));
    press(rig, KEY_DOT, 1000, 1300);
    rig.runTo(2000);
    // The gap after an element is D + 1 ticks; the second dot's paddle is already open at its end.
    EXPECT_EQ(rig.events(), (Events{"10 off0", "1000 on0", "1120 off0", "1250 on0", "1370 off0",
                                    "1610 show I", "1970 show SP"}));
}

TEST_F(DecodeTick, keyerAtSpeed500_dotsLastTwoTicks) {
    StreamRig rig(sendOptions(STM_KEYER, 500));
    press(rig, KEY_DOT, 1000, 1005);
    rig.runTo(1200);
    // D = 1: the tick at the check tick only samples, so the dot lasts 2 ticks.
    EXPECT_EQ(rig.events(),
              (Events{"10 off0", "1000 on0", "1020 off0", "1040 show E", "1070 show SP"}));
}

TEST_F(DecodeTick, keyerSqueeze_alternatesUntilReleased) {
    StreamRig rig(sendOptions(STM_KEYER));
    press(rig, KEY_DOT | KEY_DASH, 1000, 1700);
    rig.runTo(3000);
    // dot 1000-1120, dash 1250-1610, and the dot latched by the squeeze in the dash 1740-1860:
    // released in the gap, so .-. = R completes 2D after the last element.
    EXPECT_EQ(rig.events(), (Events{"10 off0", "1000 on0", "1120 off0", "1250 on0", "1610 off0",
                                    "1740 on0", "1860 off0", "2100 show R", "2460 show SP"}));
}

TEST_F(DecodeTick, keyerPaddleMemory_sendsADashTappedDuringADot) {
    StreamRig rig(sendOptions(STM_KEYER));
    press(rig, KEY_DOT, 1000, 1050);
    press(rig, KEY_DASH, 1060, 1080);
    rig.runTo(2000);
    EXPECT_EQ(rig.events(),
              (Events{"10 off0", "1000 on0", "1120 off0", "1250 on0", "1610 off0", "1850 show A"}));
}

TEST_F(DecodeTick, straightKey_firstPressAfterThreeSeconds_setsTheDotTo300) {
    StreamRig rig(sendOptions(0));
    press(rig, KEY_DOT, 3010, 3100); // 300 ticks after the initialising tick
    rig.runTo(10'000);
    // A 9-tick press is a dot; the character comes 2 x 300 ticks after the release.
    EXPECT_EQ(rig.events(), (Events{"10 off0", "3010 on0", "3100 off0", "9100 show E"}));
}

TEST_F(DecodeTick, straightKey_steadyDots_settleTheDotAtEight) {
    StreamRig::Options options = sendOptions(STM_CODEDISP);
    StreamRig rig(options);
    press(rig, KEY_DOT, 3010, 3090); // DotTicks 300
    std::int64_t t = 3170;
    for (int i = 0; i < 5; ++i, t += 160)
        press(rig, KEY_DOT, t, t + 80); // 8 down, 8 up
    // Now 17 ticks down is a dash and 16 a dot.
    press(rig, KEY_DOT, t, t + 170);
    press(rig, KEY_DOT, t + 250, t + 410);
    rig.runTo(t + 1000);
    EXPECT_EQ(rig.shows(),
              (Events{"3090 show 0xFFA5", "3250 show 0xFFA5", "3410 show 0xFFA5",
                      "3570 show 0xFFA5", "3730 show 0xFFA5", "3890 show 0xFFA5", "4140 show -",
                      "4380 show 0xFFA5", "4780 show SP"})); // 5 x 8 ticks after the last release
}

TEST_F(DecodeTick, autoSwitch_onHoRe_movesTheDecoderToWabun) {
    StreamRig rig(sendOptions(STM_KEYER | STM_AUTOSWITCH));
    // -..--- with the keyer: a dash, two dots, three dashes, each paddle tapped in the gap before.
    const int elements[] = {KEY_DASH, KEY_DOT, KEY_DOT, KEY_DASH, KEY_DASH, KEY_DASH};
    std::int64_t t = 1000;
    for (const int element : elements) {
        press(rig, element, t, t + 20);
        t += element == KEY_DOT ? 250 : 490; // element + gap + 1 tick
    }
    rig.runTo(t + 1000);
    EXPECT_TRUE(rig.stream->wabun());
    const Events shows = rig.shows();
    ASSERT_GE(shows.size(), 5u);
    EXPECT_EQ(shows[0].substr(shows[0].find(' ')), " show [");
    EXPECT_EQ(shows[1].substr(shows[1].find(' ')), " show 0xCE");
    EXPECT_EQ(shows[2].substr(shows[2].find(' ')), " show 0xDA");
    EXPECT_EQ(shows[3].substr(shows[3].find(' ')), " show ]");
    EXPECT_EQ(shows[4].substr(shows[4].find(' ')), " show \\");
}

TEST_F(DecodeTick, queuedAlphabetSwitches_arePosted_andCharactersDropped) {
    StreamRig rig(sendOptions(STM_KEYER));
    rig.runTo(100);
    rig.put("\\E\n^");
    rig.runTo(200);
    // One entry a tick: \ at 110, E dropped at 120, the new line ignored at 130, ^ at 140.
    EXPECT_EQ(rig.shows(), (Events{"110 show \\", "140 show ^"}));
    EXPECT_FALSE(rig.stream->wabun());
}

TEST_F(DecodeTick, End_whileTheKeyIsHeld_switchesTheToneAndRtsOff) {
    StreamRig::Options options = sendOptions(0);
    options.with_port = true;
    StreamRig rig(options);
    rig.vclock->at(ms(1000), [&] { rig.keyboard.bits = KEY_DOT; });
    rig.runTo(1500);
    rig.stream->Finish(); // End is taken at the tick of 1510
    EXPECT_FALSE(rig.stream->running());
    EXPECT_FALSE(rig.port->rts);
    EXPECT_EQ(rig.events(), (Events{"0 dtr+", "10 off0", "10 rts-", "1000 on0", "1000 rts+",
                                    "1510 off0", "1510 rts-"}));
}

TEST_F(DecodeTick, ReadKey_ORsEverySource) {
    struct Case {
        int keyboard, joystick, joy_id;
        bool port, readable;
        std::uint32_t status;
        int expected;
    };
    const Case cases[] = {
        {KEY_DOT, 0, -1, false, true, 0, KEY_DOT},
        {0, KEY_DASH, -1, false, true, 0, 0}, // no joystick chosen
        {0, KEY_DASH, 0, false, true, 0, KEY_DASH},
        {0, 0, -1, true, true, MS_DSR_ON, KEY_DOT},
        {0, 0, -1, true, true, MS_CTS_ON, KEY_DASH},
        {KEY_DOT, 0, -1, true, true, MS_CTS_ON, KEY_DOT | KEY_DASH},
        {0, 0, -1, true, false, MS_DSR_ON | MS_CTS_ON, 0}, // status unreadable: no bits
        {KEY_DASH, KEY_DOT, 1, true, false, MS_DSR_ON, KEY_DOT | KEY_DASH},
    };
    for (const Case& c : cases) {
        StreamRig::Options options = sendOptions(0);
        options.joy_id = c.joy_id;
        options.with_port = c.port;
        StreamRig rig(options);
        rig.keyboard.bits = c.keyboard;
        rig.joystick.bits = c.joystick;
        if (c.port) {
            rig.port->status = c.status;
            rig.port->statusReadable = c.readable;
        }
        EXPECT_EQ(rig.stream->ReadKey(), c.expected)
            << c.keyboard << " " << c.joystick << " " << c.joy_id << " " << c.status;
    }
}

TEST_F(DecodeTick, serialKey_isDecodedLikeTheKeyboard) {
    StreamRig::Options options = sendOptions(STM_KEYER);
    options.with_port = true;
    StreamRig rig(options);
    rig.vclock->at(ms(1000), [&] { rig.port->status = MS_CTS_ON; });
    rig.vclock->at(ms(1050), [&] { rig.port->status = 0; });
    rig.runTo(2000);
    EXPECT_EQ(rig.shows(), (Events{"1600 show T", "1960 show SP"}));
}

TEST_F(DecodeTick, keyEdges_areReportedOncePerChangeAtTheTickThatSeesThem) {
    StreamRig rig(sendOptions(0));
    press(rig, KEY_DOT, 1000, 1125);            // seen at the ticks of 1000 and 1130
    press(rig, KEY_DOT | KEY_DASH, 1300, 1305); // both contacts, then both open
    rig.runTo(2000);
    EXPECT_EQ(rig.edges.edges, (Events{"1000 1", "1130 0", "1300 3", "1310 0"}));
}

} // namespace
} // namespace tavy
