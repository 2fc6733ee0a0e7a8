// The send-practice decoder's state machine, cell by cell: each row starts from a state, feeds one
// tick's contacts and states the state after it and what was done.

#include "engine/key_decoder.h"

#include "engine/engine_support.h"
#include "engine/key_source.h"

#include <gtest/gtest.h>

#include <string>

namespace tavy {
namespace {

// Records the decoder's actions as "on", "off", "show E", "wabun+" and "wabun-".
class RecordingDecoderSink : public DecoderSink {
public:
    void sideToneOn(TimeNs) noexcept override { add("on"); }
    void sideToneOff(TimeNs) noexcept override { add("off"); }
    void postShow(std::uint32_t w, TimeNs) noexcept override { add("show " + test::showText(w)); }
    bool inWabun() const noexcept override { return wabun; }
    void setWabun(bool value) noexcept override {
        wabun = value;
        add(value ? "wabun+" : "wabun-");
    }
    void add(const std::string& action) { actions += (actions.empty() ? "" : ", ") + action; }

    std::string actions;
    bool wabun = false;
};

constexpr int DOT = KEY_DOT;
constexpr int DASH = KEY_DASH;
constexpr int BOTH = KEY_DOT | KEY_DASH;

constexpr int kUp = KeyDecoder::kKeyUp;
constexpr int kDown = KeyDecoder::kStraightDown;
constexpr int kDot = KeyDecoder::kKeyerDot;
constexpr int kDash = KeyDecoder::kKeyerDash;
constexpr int kGap = KeyDecoder::kKeyerGap;

// Right-aligned pattern of an element string.
std::uint32_t pat(const char* elements) {
    std::uint32_t p = 0;
    for (; *elements != 0; ++elements)
        p = (p << 2) | (*elements == '.' ? 1u : 2u);
    return p;
}

struct After {
    int DecState;
    int DecTicks;
    int DotTicks;
    int KeyLatch;
    std::uint32_t KeyedPattern;
};

struct Row {
    const char* what;
    DecoderConfig config;
    KeyDecoder::State before;
    bool wabun;
    int key;
    After after;
    const char* actions;
};

// Keyer at speed 50: a dot is 12 ticks; squeezes are sampled at tick 1 of a dot, 4 of a dash.
constexpr DecoderConfig kKeyer{120, true, false, false, 0};
constexpr DecoderConfig kKeyerCode{120, true, true, false, 0};
constexpr DecoderConfig kKeyerAuto{120, true, false, true, 0};
constexpr DecoderConfig kKeyerAutoCr{120, true, false, false, 10};
constexpr DecoderConfig kStraight{120, false, false, false, 0};
constexpr DecoderConfig kStraightCode{120, false, true, false, 0};

KeyDecoder::State keyer(int state, int ticks, int latch = 0, std::uint32_t pattern = 0,
                        int prev = 0) {
    return {.DecState = state,
            .DecTicks = ticks,
            .DotTicks = 12,
            .DotCheckTick = 1,
            .DashCheckTick = 4,
            .KeyNow = prev,
            .KeyPrev = prev,
            .KeyLatch = latch,
            .KeyedPattern = pattern};
}

KeyDecoder::State straight(int state, int ticks, int dot_ticks, std::uint32_t pattern = 0,
                           int prev = 0) {
    return {.DecState = state,
            .DecTicks = ticks,
            .DotTicks = dot_ticks,
            .KeyNow = prev,
            .KeyPrev = prev,
            .KeyedPattern = pattern};
}

// Each row: what it shows; then config, state before, Wabun, contacts, state after, actions.
// clang-format off
const Row kRows[] = {
    // Initialisation.
    {"keyer init",
     kKeyer, {}, false, 0, {kUp, 120, 12, 0, 0}, "off"},
    {"keyer init ignores a held key",
     kKeyer, {}, false, DOT, {kUp, 120, 12, 0, 0}, "off"},
    {"straight init",
     kStraight, {}, false, 0, {kUp, 0, 65536, 0, 0}, "off"},
    {"unknown state initialises",
     kKeyer, keyer(7, 3), false, 0, {kUp, 120, 12, 0, 0}, "off"},

    // Keyer, key up.
    {"dot paddle starts a dot",
     kKeyer, keyer(kUp, 50), false, DOT, {kDot, 0, 12, DOT, pat(".")}, "on"},
    {"dash paddle starts a dash",
     kKeyer, keyer(kUp, 50), false, DASH, {kDash, 0, 12, DASH, pat("-")}, "on"},
    {"both fresh: the dot first",
     kKeyer, keyer(kUp, 50), false, BOTH, {kDot, 0, 12, BOTH, pat(".")}, "on"},
    {"a remembered dash beats a held dot",
     kKeyer, keyer(kUp, 20, DASH, pat("."), DOT), false, DOT,
     {kDash, 0, 12, DASH, pat(".-")}, "on"},
    {"a remembered dot with no key",
     kKeyer, keyer(kUp, 13, DOT, pat("-")), false, 0, {kDot, 0, 12, DOT, pat("-.")}, "on"},
    {"a held dash repeats",
     kKeyer, keyer(kUp, 13, 0, pat("-"), DASH), false, DASH, {kDash, 0, 12, 0, pat("--")}, "on"},
    {"silence before the character gap",
     kKeyer, keyer(kUp, 22, 0, pat(".")), false, 0, {kUp, 23, 12, 0, pat(".")}, ""},
    {"character gap posts the letter",
     kKeyer, keyer(kUp, 23, 0, pat(".")), false, 0, {kUp, 24, 12, 0, 0}, "show E"},
    {"prosign in Latin",
     kKeyer, keyer(kUp, 23, 0, pat(".-.-.")), false, 0,
     {kUp, 24, 12, 0, 0}, "show [, show A, show R, show ]"},
    {"the same in Wabun is ﾝ",
     kKeyer, keyer(kUp, 23, 0, pat(".-.-.")), true, 0, {kUp, 24, 12, 0, 0}, "show 0xDD"},
    {"ﾎﾚ is found in Latin too",
     kKeyer, keyer(kUp, 23, 0, pat("-..---")), false, 0,
     {kUp, 24, 12, 0, 0}, "show [, show 0xCE, show 0xDA, show ]"},
    {"ﾎﾚ switches to Wabun",
     kKeyerAuto, keyer(kUp, 23, 0, pat("-..---")), false, 0,
     {kUp, 24, 12, 0, 0}, "show [, show 0xCE, show 0xDA, show ], wabun+, show \\"},
    {"ﾎﾚ in Wabun switches nothing",
     kKeyerAuto, keyer(kUp, 23, 0, pat("-..---")), true, 0,
     {kUp, 24, 12, 0, 0}, "show [, show 0xCE, show 0xDA, show ]"},
    {"ﾗﾀ switches to Latin",
     kKeyerAuto, keyer(kUp, 23, 0, pat("...-.")), true, 0,
     {kUp, 24, 12, 0, 0}, "show [, show 0xD7, show 0xC0, show ], wabun-, show ^"},
    {"ﾗﾀ in Latin switches nothing",
     kKeyerAuto, keyer(kUp, 23, 0, pat("...-.")), false, 0,
     {kUp, 24, 12, 0, 0}, "show [, show 0xD7, show 0xC0, show ]"},
    {"no fallback to the other table",
     kKeyer, keyer(kUp, 23, 0, pat(".-.-")), false, 0, {kUp, 24, 12, 0, 0}, ""},
    {"nine elements match nothing",
     kKeyer, keyer(kUp, 23, 0, pat(".........")), false, 0, {kUp, 24, 12, 0, 0}, ""},
    {"code display: no character",
     kKeyerCode, keyer(kUp, 23, 0, pat(".")), false, 0, {kUp, 24, 12, 0, pat(".")}, ""},
    {"word space",
     kKeyer, keyer(kUp, 59), false, 0, {kUp, 60, 12, 0, 0}, "show SP"},
    {"word space in code display",
     kKeyerCode, keyer(kUp, 59), false, 0, {kUp, 60, 12, 0, 0}, "show SP"},
    {"automatic line feed",
     kKeyerAutoCr, keyer(kUp, 119), false, 0, {kUp, 120, 12, 0, 0}, "show 0xA"},
    {"no line feed when off",
     kKeyer, keyer(kUp, 119), false, 0, {kUp, 120, 12, 0, 0}, ""},
    {"ticks are held at the maximum",
     kKeyer, keyer(kUp, INT_MAX), false, 0, {kUp, INT_MAX, 12, 0, 0}, ""},

    // Keyer, dot.
    {"squeeze sampled in the dot",
     kKeyer, keyer(kDot, 0, DOT, pat("."), DOT), false, BOTH, {kDot, 1, 12, BOTH, pat(".")}, ""},
    {"no squeeze with one paddle",
     kKeyer, keyer(kDot, 0, DOT, pat("."), DOT), false, DOT, {kDot, 1, 12, DOT, pat(".")}, ""},
    {"a dash pressed later is remembered",
     kKeyer, keyer(kDot, 5, DOT, pat("."), DOT), false, BOTH, {kDot, 6, 12, BOTH, pat(".")}, ""},
    {"dot runs on",
     kKeyer, keyer(kDot, 10, DOT, pat("."), DOT), false, DOT, {kDot, 11, 12, DOT, pat(".")}, ""},
    {"dot ends and forgets its paddle",
     kKeyer, keyer(kDot, 11, BOTH, pat("."), DOT), false, DOT,
     {kGap, 0, 12, DASH, pat(".")}, "off"},
    {"dot end in code display",
     kKeyerCode, keyer(kDot, 11, DOT, pat(".")), false, 0,
     {kGap, 0, 12, 0, pat(".")}, "off, show 0xFFA5"},

    // Keyer, dash.
    {"squeeze sampled in the dash",
     kKeyer, keyer(kDash, 3, DASH, pat("-"), BOTH), false, BOTH,
     {kDash, 4, 12, BOTH, pat("-")}, ""},
    {"dash runs on",
     kKeyer, keyer(kDash, 34, DASH, pat("-"), DASH), false, DASH,
     {kDash, 35, 12, DASH, pat("-")}, ""},
    {"dash ends and forgets its paddle",
     kKeyer, keyer(kDash, 35, BOTH, pat("-"), BOTH), false, BOTH,
     {kGap, 0, 12, DOT, pat("-")}, "off"},
    {"dash end in code display",
     kKeyerCode, keyer(kDash, 35, DASH, pat("-")), false, 0,
     {kGap, 0, 12, 0, pat("-")}, "off, show -"},

    // Keyer, gap.
    {"gap runs on",
     kKeyer, keyer(kGap, 10, 0, pat(".")), false, DOT, {kGap, 11, 12, DOT, pat(".")}, ""},
    {"gap ends without resetting the ticks",
     kKeyer, keyer(kGap, 11, 0, pat(".")), false, 0, {kUp, 12, 12, 0, pat(".")}, ""},

    // Straight key.
    {"first press after 3 s",
     kStraight, straight(kUp, 299, 65536), false, DOT, {kDown, 0, 300, DOT, 0}, "on"},
    {"a short gap measures the dot",
     kStraight, straight(kUp, 7, 12, pat(".")), false, DOT, {kDown, 0, 8, DOT, pat(".")}, "on"},
    {"a long gap measures nothing",
     kStraight, straight(kUp, 20, 10, pat(".")), false, DASH, {kDown, 0, 10, DASH, pat(".")}, "on"},
    {"straight character gap",
     kStraight, straight(kUp, 15, 8, pat("-")), false, 0, {kUp, 16, 8, 0, 0}, "show T"},
    {"held",
     kStraight, straight(kDown, 5, 8, 0, DOT), false, DOT, {kDown, 6, 8, 0, 0}, ""},
    {"release after 16 ticks is a dot",
     kStraight, straight(kDown, 15, 8, 0, DOT), false, 0, {kUp, 0, 8, 0, pat(".")}, "off"},
    {"release after 17 ticks is a dash",
     kStraight, straight(kDown, 16, 8, 0, DOT), false, 0, {kUp, 0, 8, 0, pat("-")}, "off"},
    {"a 40-tick press measures a third",
     kStraight, straight(kDown, 39, 10, 0, DOT), false, 0, {kUp, 0, 13, 0, pat("-")}, "off"},
    {"release in code display",
     kStraightCode, straight(kDown, 3, 8, pat("-"), DOT), false, 0,
     {kUp, 0, 8, 0, pat("-.")}, "off, show 0xFFA5"},
};
// clang-format on

TEST(KeyDecoder, everyRow_movesAndActsAsStated) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        DotHistory history; // empty: the first sample fills every place
        KeyDecoder decoder(row.config, history);
        decoder.state() = row.before;
        RecordingDecoderSink sink;
        sink.wabun = row.wabun;
        decoder.step(row.key, 0, sink);
        const KeyDecoder::State& s = decoder.state();
        EXPECT_EQ(s.DecState, row.after.DecState);
        EXPECT_EQ(s.DecTicks, row.after.DecTicks);
        EXPECT_EQ(s.DotTicks, row.after.DotTicks);
        EXPECT_EQ(s.KeyLatch, row.after.KeyLatch);
        EXPECT_EQ(s.KeyedPattern, row.after.KeyedPattern);
        EXPECT_EQ(sink.actions, row.actions);
    }
}

TEST(KeyDecoder, keyerInit_setsTheCheckTicksFromTheSpeed) {
    struct Case {
        unsigned unit_ms;
        int dot, dot_check, dash_check;
    };
    for (const Case& c :
         {Case{120, 12, 1, 4}, Case{12, 1, 1, 1}, Case{1200, 120, 15, 45}, Case{40, 4, 1, 1}}) {
        DotHistory history;
        KeyDecoder decoder({c.unit_ms, true, false, false, 0}, history);
        RecordingDecoderSink sink;
        decoder.step(0, 0, sink);
        EXPECT_EQ(decoder.state().DotTicks, c.dot) << c.unit_ms;
        EXPECT_EQ(decoder.state().DotCheckTick, c.dot_check) << c.unit_ms;
        EXPECT_EQ(decoder.state().DashCheckTick, c.dash_check) << c.unit_ms;
        EXPECT_EQ(decoder.state().DecTicks, 10 * c.dot) << c.unit_ms;
    }
}

TEST(KeyDecoder, end_switchesOffATone_onlyWhileOneSounds) {
    const std::pair<int, const char*> cases[] = {{kDown, "off"}, {kDot, "off"}, {kDash, "off"},
                                                 {kUp, ""},      {kGap, ""},    {-1, ""}};
    for (const auto& [state, actions] : cases) {
        DotHistory history;
        KeyDecoder decoder(kKeyer, history);
        decoder.state().DecState = state;
        RecordingDecoderSink sink;
        decoder.end(0, sink);
        EXPECT_EQ(sink.actions, actions) << state;
        EXPECT_EQ(decoder.state().DecState, KeyDecoder::kInit);
    }
}

TEST(DotHistory, AverageDot_fillsAllPlacesFirst_thenAveragesTheLastFour) {
    DotHistory history;
    EXPECT_EQ(history.AverageDot(300), 300);
    EXPECT_EQ(history.AverageDot(8), 227); // (300 * 3 + 8) / 4
    EXPECT_EQ(history.AverageDot(8), 154);
    EXPECT_EQ(history.AverageDot(8), 81);
    EXPECT_EQ(history.AverageDot(8), 8);
    EXPECT_EQ(history.AverageDot(9), 8); // 33 / 4 rounds down
    history.reset();
    EXPECT_EQ(history.AverageDot(13), 13);
}

} // namespace
} // namespace tavy
