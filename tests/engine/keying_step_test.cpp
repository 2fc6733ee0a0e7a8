// The keying timer's state machine, cell by cell: each row starts from a state, feeds one taken
// record or one tick, and states the state after it, whether the tick goes on, and what was done.

#include "engine/keying_step.h"

#include "engine/code_tables.h"
#include "engine/control_records.h"
#include "engine/engine_support.h"

#include <gtest/gtest.h>

#include <string>

namespace tavy {
namespace {

using P = KeyingPhase;

constexpr KeyingConfig kPlain{false, 8};
constexpr KeyingConfig kCode{true, 8};
constexpr KeyingConfig kNoCrPause{false, 0};

// Normalised patterns: the first element in bits 15-14.
constexpr std::uint32_t kE = 0x4000;  // .
constexpr std::uint32_t kT = 0x8000;  // -
constexpr std::uint32_t kA = 0x6000;  // .-
constexpr std::uint32_t kSp = 0xC000; // the word space element

constexpr CodeEntry kUnknownControl{0, 9, 0};
constexpr CodeEntry kPatternWithoutCode{0x1, 0, 0};

const CodeEntry* latin(char c) {
    return FindByCode(LatinTable, static_cast<std::uint8_t>(c));
}

KeyingState st(P phase, int ticks = 0, std::uint32_t pattern = 0, std::uint16_t code = 0,
               bool in_bracket = false) {
    return {phase, ticks, pattern, code, in_bracket};
}

// The actions as "on1", "off2", "show E", "meas+", "meas-" and "stop", comma-separated.
std::string actionText(const KeyingActions& actions) {
    std::string text;
    for (const KeyingAction& a : actions) {
        if (!text.empty()) text += ", ";
        switch (a.kind) {
        case KeyingAction::Kind::ToneOn: text += "on" + std::to_string(a.value); break;
        case KeyingAction::Kind::ToneOff: text += "off" + std::to_string(a.value); break;
        case KeyingAction::Kind::Show: text += "show " + test::showText(a.value); break;
        case KeyingAction::Kind::MeasureStart: text += "meas+"; break;
        case KeyingAction::Kind::MeasureEnd: text += "meas-"; break;
        case KeyingAction::Kind::Stop: text += "stop"; break;
        }
    }
    return text;
}

struct Row {
    const char* what;
    KeyingConfig config;
    KeyingState before;
    const CodeEntry* taken; // nullptr: a tick passes
    KeyingState after;
    bool goesOn; // the tick goes on: another record is taken, or the element is timed
    const char* actions;
};

// clang-format off
const Row kRows[] = {
    // Taking records.
    {"a letter starts its first element this tick",
     kPlain, st(P::Fetch), latin('E'), st(P::Dot, 0, kE, 'E'), true, ""},
    {"a letter may start with a dash",
     kPlain, st(P::Fetch), latin('T'), st(P::Dash, 0, kT, 'T'), true, ""},
    {"the space record times a word space",
     kPlain, st(P::Fetch), latin(' '), st(P::WordSpace, 0, kSp, ' '), true, ""},
    {"a letter inside a prosign keeps the bracket",
     kPlain, st(P::Fetch, 0, 0, 0, true), latin('A'), st(P::Dot, 0, kA, 'A', true), true, ""},
    {"[ opens a prosign, shown, and takes no time",
     kPlain, st(P::Fetch), controlRecord(kCtlBracketOpen),
     st(P::Fetch, 0, 0, kCtlBracketOpen, true), true, "show ["},
    {"[ is not shown in code display",
     kCode, st(P::Fetch), controlRecord(kCtlBracketOpen),
     st(P::Fetch, 0, 0, kCtlBracketOpen, true), true, ""},
    {"] closes with a letter gap of its own that shows nothing; the tick is over",
     kPlain, st(P::Fetch, 3, kA, 'A', true), controlRecord(kCtlBracketClose),
     st(P::LetterGap), false, "show ]"},
    {"] is not shown in code display",
     kCode, st(P::Fetch, 0, 0, 0, true), controlRecord(kCtlBracketClose),
     st(P::LetterGap), false, ""},
    {"a new line is shown, then pauses; the tick is over",
     kPlain, st(P::Fetch), controlRecord(kCtlNewLine), st(P::CrPause, 0, 0, kCtlNewLine), false,
     "show 0xA"},
    {"a new line is shown in code display too",
     kCode, st(P::Fetch), controlRecord(kCtlNewLine), st(P::CrPause, 0, 0, kCtlNewLine), false,
     "show 0xA"},
    {"the measurement starts and takes no time",
     kPlain, st(P::Fetch), controlRecord(kCtlMeasureStart),
     st(P::Fetch, 0, 0, kCtlMeasureStart), true, "meas+"},
    {"the measurement ends and takes no time",
     kPlain, st(P::Fetch), controlRecord(kCtlMeasureEnd),
     st(P::Fetch, 0, 0, kCtlMeasureEnd), true, "meas-"},
    {"Wabun is shown and takes no time",
     kPlain, st(P::Fetch), controlRecord(kCtlWabunOn), st(P::Fetch, 0, 0, kCtlWabunOn), true,
     "show \\"},
    {"Latin is shown and takes no time",
     kCode, st(P::Fetch), controlRecord(kCtlLatinOn), st(P::Fetch, 0, 0, kCtlLatinOn), true,
     "show ^"},
    {"End stops the timer",
     kPlain, st(P::Fetch), controlRecord(kCtlEnd), st(P::Fetch, 0, 0, kCtlEnd), false, "stop"},
    {"an unknown control is dropped with the rest of the tick",
     kPlain, st(P::Fetch), &kUnknownControl, st(P::Fetch, 0, 0, 9), false, ""},
    {"a pattern without a character is dropped with the rest of the tick",
     kPlain, st(P::Fetch), &kPatternWithoutCode, st(P::Fetch, 0, 0x1, 0), false, ""},

    // Ticks.
    {"a tick while fetching times nothing",
     kPlain, st(P::Fetch, 2, kE, 'E'), nullptr, st(P::Fetch, 2, kE, 'E'), false, ""},
    {"a dot sounds on its first tick",
     kPlain, st(P::Dot, 0, kE, 'E'), nullptr, st(P::Dot, 1, kE, 'E'), false, "on1"},
    {"a dot and its gap end on the second: the letter gap follows",
     kPlain, st(P::Dot, 1, kE, 'E'), nullptr, st(P::LetterGap, 0, kE << 2, 'E'), false, "off1"},
    {"a dot and its gap end: the next element follows",
     kPlain, st(P::Dot, 1, kA, 'A'), nullptr, st(P::Dash, 0, kA << 2, 'A'), false, "off1"},
    {"a dot's end shows the dot in code display",
     kCode, st(P::Dot, 1, kE, 'E'), nullptr, st(P::LetterGap, 0, kE << 2, 'E'), false,
     "off1, show 0xFFA5"},
    {"a dash sounds on its first tick",
     kPlain, st(P::Dash, 0, kT, 'T'), nullptr, st(P::Dash, 1, kT, 'T'), false, "on2"},
    {"a dash sounds on through its third tick",
     kPlain, st(P::Dash, 2, kT, 'T'), nullptr, st(P::Dash, 3, kT, 'T'), false, ""},
    {"a dash and its gap end on the fourth",
     kPlain, st(P::Dash, 3, kT, 'T'), nullptr, st(P::LetterGap, 0, kT << 2, 'T'), false, "off2"},
    {"a dash's end shows the dash in code display",
     kCode, st(P::Dash, 3, kT, 'T'), nullptr, st(P::LetterGap, 0, kT << 2, 'T'), false,
     "off2, show -"},
    {"inside a prosign the letter is shown at its last element, with no letter gap",
     kPlain, st(P::Dash, 3, kA << 2, 'A', true), nullptr, st(P::Fetch, 0, kA << 4, 'A', true),
     false, "off2, show A"},
    {"inside a prosign in code display only the element is shown",
     kCode, st(P::Dash, 3, kA << 2, 'A', true), nullptr, st(P::Fetch, 0, kA << 4, 'A', true),
     false, "off2, show -"},
    {"a word space is silent on its first tick",
     kPlain, st(P::WordSpace, 0, kSp, ' '), nullptr, st(P::WordSpace, 1, kSp, ' '), false, ""},
    {"a word space ends on its second: its letter gap follows",
     kPlain, st(P::WordSpace, 1, kSp, ' '), nullptr, st(P::LetterGap, 0, kSp << 2, ' '), false,
     ""},
    {"a word space is shown in code display",
     kCode, st(P::WordSpace, 1, kSp, ' '), nullptr, st(P::LetterGap, 0, kSp << 2, ' '), false,
     "show SP"},
    {"the letter gap runs on",
     kPlain, st(P::LetterGap, 0, 0, 'E'), nullptr, st(P::LetterGap, 1, 0, 'E'), false, ""},
    {"the letter gap ends and shows the letter",
     kPlain, st(P::LetterGap, 1, 0, 'E'), nullptr, st(P::Fetch, 2, 0, 'E'), false, "show E"},
    {"the letter gap shows a separator in code display",
     kCode, st(P::LetterGap, 1, 0, 'E'), nullptr, st(P::Fetch, 2, 0, 'E'), false, "show SP"},
    {"the letter gap of ] shows nothing",
     kPlain, st(P::LetterGap, 1), nullptr, st(P::Fetch, 2), false, ""},
    {"the new line's pause runs through its whole units",
     kPlain, st(P::CrPause, 7), nullptr, st(P::CrPause, 8), false, ""},
    {"the new line's pause ends one tick later",
     kPlain, st(P::CrPause, 8), nullptr, st(P::Fetch, 9), false, ""},
    {"a pause shorter than a unit still takes a tick",
     kNoCrPause, st(P::CrPause, 0), nullptr, st(P::Fetch, 1), false, ""},
};
// clang-format on

TEST(KeyingStep, everyRow_movesAndActsAsStated) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        const KeyingInput input =
            row.taken != nullptr ? KeyingInput::taken(*row.taken) : KeyingInput::tick();
        const KeyingStep step = nextKeying(row.before, row.config, input);
        EXPECT_EQ(step.state.phase, row.after.phase);
        EXPECT_EQ(step.state.ticks, row.after.ticks);
        EXPECT_EQ(step.state.pattern, row.after.pattern);
        EXPECT_EQ(step.state.code, row.after.code);
        EXPECT_EQ(step.state.inBracket, row.after.inBracket);
        EXPECT_EQ(!step.tickOver, row.goesOn);
        EXPECT_EQ(actionText(step.actions), row.actions);
    }
}

// The ticks a timer may let pass unrun: those that step the machine without an action, up to one
// that acts or would fetch.
TEST(KeyingStep, idleTicksAhead_reachUpToTheNextAction) {
    struct Case {
        const char* what;
        KeyingConfig config;
        KeyingState state;
        int idle;
    };
    const Case cases[] = {
        {"fetching: the next tick takes a record", kPlain, st(P::Fetch, 2, kE, 'E'), 0},
        {"a dot just sounded: its end comes at the next tick", kPlain, st(P::Dot, 1, kE, 'E'), 0},
        {"a dash just sounded: two ticks before its end", kPlain, st(P::Dash, 1, kT, 'T'), 2},
        {"a letter gap begun: one tick before the letter is shown", kPlain,
         st(P::LetterGap, 0, 0, 'E'), 1},
        {"a word space and its letter gap, up to the space shown", kPlain,
         st(P::WordSpace, 0, kSp, ' '), 3},
        {"in code display the word space shows a separator at its second tick", kCode,
         st(P::WordSpace, 0, kSp, ' '), 1},
        {"the letter gap of ] shows nothing: all of it, then a fetch", kPlain, st(P::LetterGap), 2},
        {"the pause after a new line: its units and the tick that ends it", kPlain, st(P::CrPause),
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IdleTicks idle = idleTicksAhead(c.state, c.config);
        EXPECT_EQ(idle.count, c.idle);
        // The state they leave is the one stepping them tick by tick leaves.
        KeyingState stepped = c.state;
        for (int k = 0; k < c.idle; ++k)
            stepped = nextKeying(stepped, c.config, KeyingInput::tick()).state;
        EXPECT_EQ(idle.after, stepped);
    }
}

// Every letter of both tables, stepped tick by tick from its record, lasts its CharUnits and
// sounds its pattern's elements.
TEST(KeyingStep, everyLetter_lastsItsCharUnits) {
    for (const CodeEntry* table : {LatinTable, WabunTable}) {
        for (const CodeEntry* record = table; record->Code != 0; ++record) {
            const int units = CharUnits(*record);
            if (units < 0) continue; // the 8-dot HH is never queued
            SCOPED_TRACE(record->Code);
            KeyingStep step = nextKeying({}, kPlain, KeyingInput::taken(*record));
            ASSERT_FALSE(step.tickOver);
            int ticks = 0;
            std::string sounded;
            while (step.state.phase != P::Fetch) {
                ASSERT_LT(ticks, 64);
                step = nextKeying(step.state, kPlain, KeyingInput::tick());
                ++ticks;
                for (const KeyingAction& a : step.actions)
                    if (a.kind == KeyingAction::Kind::ToneOn) sounded += a.value == 1 ? '.' : '-';
            }
            EXPECT_EQ(ticks, units);
            std::string expected;
            for (std::uint32_t p = normalisePattern(record->Pattern); topElement(p) != kElemEnd;
                 p <<= 2) {
                if (topElement(p) == kElemDot) expected += '.';
                if (topElement(p) == kElemDash) expected += '-';
            }
            EXPECT_EQ(sounded, expected);
        }
    }
}

} // namespace
} // namespace tavy
