// The instant side tone on the virtual clock: with the setting on and a straight key, the key's
// edges wake the decoder's timer and switch the side tone at their own times; the decoder still
// samples the key at its 10 ms ticks, so what it decodes is the same as without the setting.

#include "engine/engine_support.h"

#include "engine/dot_history.h"
#include "engine/tone_stream.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavy {
namespace {

using test::ms;
using test::StreamRig;
using Events = std::vector<std::string>;
using Press = std::pair<std::int64_t, std::int64_t>; // key down, key up (ms)

struct Practice {
    Events tones, shows, edges;
};

// One send practice at 50 cpm with the keyboard's contacts `bits` held over each press; `held`
// closes them before the stream starts.
Practice send(bool instant, int flags, const std::vector<Press>& presses, int bits = KEY_DOT,
              bool held = false, std::int64_t until_ms = 12'000) {
    programDotHistory().reset();
    StreamRig::Options options;
    options.mode = kFirstSendMode;
    options.flags = flags;
    options.instant_side_tone = instant;
    options.keyboard_edges = true;
    options.started = false;
    StreamRig rig(options);
    if (held) rig.keyboard.set(bits);
    rig.stream->start();
    for (const auto& [down, up] : presses) {
        rig.vclock->at(ms(down), [&rig, bits] { rig.keyboard.set(bits); });
        rig.vclock->at(ms(up), [&rig] { rig.keyboard.set(0); });
    }
    rig.runTo(until_ms);
    return Practice{rig.tones(), rig.shows(), rig.edges.edges};
}

TEST(InstantSideTone, straightKeyTone_followsTheEdges_andDecodesAsAtTheTicks) {
    struct Case {
        const char* what;
        std::vector<Press> presses;
        int bits;
        bool held;
        Events instant; // the tone with the setting on
        Events ticked;  // the tone as the decoder's ticks switch it
    };
    const Case cases[] = {
        {"a dot between ticks",
         {{3013, 3097}},
         KEY_DOT,
         false,
         {"3013 on0", "3097 off0"},
         {"10 off0", "3020 on0", "3100 off0"}},
        {"dash dot dash dot (C)",
         {{3001, 3299}, {3405, 3491}, {3603, 3896}, {4004, 4087}},
         KEY_DOT,
         false,
         {"3001 on0", "3299 off0", "3405 on0", "3491 off0", "3603 on0", "3896 off0", "4004 on0",
          "4087 off0"},
         {"10 off0", "3010 on0", "3300 off0", "3410 on0", "3500 off0", "3610 on0", "3900 off0",
          "4010 on0", "4090 off0"}},
        {"a tap no tick sees still sounds",
         {{3013, 3097}, {5003, 5007}},
         KEY_DOT,
         false,
         {"3013 on0", "3097 off0", "5003 on0", "5007 off0"},
         {"10 off0", "3020 on0", "3100 off0"}},
        {"the dash contact keys a straight key too",
         {{3013, 3097}},
         KEY_DASH,
         false,
         {"3013 on0", "3097 off0"},
         {"10 off0", "3020 on0", "3100 off0"}},
        {"held from the start",
         {{2000, 2004}},
         KEY_DOT,
         true,
         {"0 on0", "2004 off0"}, // the press at 2000 closes what is closed: no edge
         {"10 off0", "20 on0", "2010 off0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Practice on = send(true, 0, c.presses, c.bits, c.held);
        const Practice off = send(false, 0, c.presses, c.bits, c.held);
        EXPECT_EQ(on.tones, c.instant);
        EXPECT_EQ(off.tones, c.ticked);
        EXPECT_EQ(on.shows, off.shows);
        EXPECT_FALSE(off.shows.empty());
    }
}

TEST(InstantSideTone, edgeSink_hearsTheEdgesAtTheirOwnTimes) {
    const std::vector<Press> presses = {{3013, 3097}, {5003, 5007}};
    EXPECT_EQ(send(true, 0, presses).edges, (Events{"3013 1", "3097 0", "5003 1", "5007 0"}));
    // Without the setting, the changes the ticks see, as before.
    EXPECT_EQ(send(false, 0, presses).edges, (Events{"3020 1", "3100 0"}));
}

TEST(InstantSideTone, keyer_isUnchanged) {
    const std::vector<Press> presses = {{1003, 1047}, {1502, 1893}, {2601, 2652}};
    for (const int flags : {STM_KEYER, STM_KEYER | STM_CODEDISP}) {
        const Practice on = send(true, flags, presses, KEY_DOT | KEY_DASH, false, 5000);
        const Practice off = send(false, flags, presses, KEY_DOT | KEY_DASH, false, 5000);
        EXPECT_EQ(on.tones, off.tones);
        EXPECT_EQ(on.shows, off.shows);
        EXPECT_EQ(on.edges, off.edges);
        EXPECT_FALSE(on.tones.empty());
    }
}

// A source that is only sampled (here the serial port of the rig) would leave contacts the edges
// never tell: the side tone then stays on the ticks, exactly as without the setting.
TEST(InstantSideTone, aSourceWithoutEdges_keepsTheTickedSideTone) {
    programDotHistory().reset();
    auto run = [](bool instant) {
        StreamRig::Options options;
        options.mode = kFirstSendMode;
        options.instant_side_tone = instant;
        options.keyboard_edges = true;
        options.with_port = true;
        StreamRig rig(options);
        rig.vclock->at(ms(3013), [&] { rig.port->status = MS_DSR_ON; });
        rig.vclock->at(ms(3097), [&] { rig.port->status = 0; });
        rig.runTo(10'000);
        return rig.events();
    };
    EXPECT_EQ(run(true), run(false));
}

TEST(InstantSideTone, End_whileTheKeyIsHeld_switchesTheToneOff) {
    programDotHistory().reset();
    StreamRig::Options options;
    options.mode = kFirstSendMode;
    options.instant_side_tone = true;
    options.keyboard_edges = true;
    StreamRig rig(options);
    rig.vclock->at(ms(1003), [&] { rig.keyboard.set(KEY_DOT); });
    rig.runTo(1500);
    rig.stream->Finish(); // End is taken at the tick of 1510
    rig.keyboard.set(0);  // after the end: nobody hears it
    EXPECT_EQ(rig.tones(), (Events{"1003 on0", "1510 off0"}));
}

} // namespace
} // namespace tavy
