#pragma once
// The keying timer's state machine of receive practice, as a pure transition function: the timer
// hands it every record it takes from the queue and every tick that passes, and carries out the
// actions it returns. No clock, no queue, no output: tests step it row by row.
//
// Timing in ticks (one tick per Morse unit): a dot is 1 tick of tone, a dash 3, each followed by 1
// tick of silence; the letter gap adds 2 more (3 of silence in all) and the character is posted at
// its end. The space record is 2 ticks of silence plus its own letter gap of 2, so a word gap is 7.
// Inside [ ] the letter gap is skipped. A character's length in ticks is its CharUnits.
//
// Within one tick the timer first takes records while the machine is in the fetch phase, as long
// as each step lets the tick go on (controls that take no time), and then lets the tick pass.

#include "engine/code_entry.h"

#include <cassert>
#include <cstdint>

namespace tavy {

// What the keying timer is doing: fetching the next record, or timing a gap, an element or the
// pause after a new line. Dot, dash and word space take the values of their pattern elements.
enum class KeyingPhase : int {
    Fetch = -1,
    LetterGap = kElemEnd,
    Dot = kElemDot,
    Dash = kElemDash,
    WordSpace = kElemWordSpace,
    CrPause = 4,
};

struct KeyingState {
    KeyingPhase phase = KeyingPhase::Fetch; // a new stream starts by fetching
    int ticks = 0;                          // ticks in the current phase
    std::uint32_t pattern = 0;              // normalised; the element being played in bits 15-14
    std::uint16_t code = 0;                 // 0 after BracketClose: its letter gap posts nothing
    bool inBracket = false;                 // playing the letters of a [ ] prosign

    friend bool operator==(const KeyingState&, const KeyingState&) = default;
};

struct KeyingConfig {
    bool code_disp = false; // post dots, dashes and separators instead of characters
    int cr_ticks = 0;       // the pause after a new line in whole units (CrTimeMs / unit)
};

// One thing the timer does for the machine, at the time of the tick.
struct KeyingAction {
    enum class Kind : std::uint8_t {
        ToneOn,       // value: the tone kind
        ToneOff,      // value: the tone kind
        Show,         // value: the WM_SHOWCHAR word posted to the memo
        MeasureStart, // the speed measurement starts at this tick
        MeasureEnd,   // and ends at this tick
        Stop,         // End: the timer stops; always the last action, and the stream's last touch
    };
    Kind kind;
    std::uint32_t value = 0;

    friend bool operator==(const KeyingAction&, const KeyingAction&) = default;
};

// The actions of one step, in order. A step does at most a tone switch and one post (an element's
// sign in code display, or a prosign's letter); fixed storage, so the timer thread never allocates.
class KeyingActions {
public:
    static constexpr int kCapacity = 2;

    void add(KeyingAction action) {
        assert(m_count < kCapacity);
        m_items[m_count++] = action;
    }
    const KeyingAction* begin() const { return m_items; }
    const KeyingAction* end() const { return m_items + m_count; }
    int size() const { return m_count; }

private:
    KeyingAction m_items[kCapacity]{};
    int m_count = 0;
};

// What reaches the machine: a record taken from the queue (only in the fetch phase), or a tick
// passing.
struct KeyingInput {
    const CodeEntry* record = nullptr; // nullptr: a tick passes

    static KeyingInput tick() { return {}; }
    static KeyingInput taken(const CodeEntry& record) { return {&record}; }
};

struct KeyingStep {
    KeyingState state;
    KeyingActions actions;
    // Nothing more happens in this tick: no further record is taken and no element is timed.
    bool tickOver = true;
};

KeyingStep nextKeying(const KeyingState& state, const KeyingConfig& config, KeyingInput input);

// The ticks after a state that pass without an action (the middle of a dash, the silence of a gap
// or of the pause after a new line), and the state they leave: a timer may let them go by without
// waking. A tick that would fetch a record is never one of them.
struct IdleTicks {
    int count = 0;
    KeyingState after;
};
IdleTicks idleTicksAhead(const KeyingState& state, const KeyingConfig& config);

} // namespace tavy
