#include "engine/keying_step.h"

#include "engine/control_records.h"
#include "engine/show_char_sink.h"
#include "engine/tone_output.h"

namespace tavy {

namespace {

using Kind = KeyingAction::Kind;

KeyingPhase phaseOfTopElement(std::uint32_t pattern) {
    return static_cast<KeyingPhase>(topElement(pattern));
}

// The step after taking a record in the fetch phase.
KeyingStep take(const KeyingState& state, const KeyingConfig& config, const CodeEntry& record) {
    KeyingStep step{state, {}, true};
    KeyingState& s = step.state;
    KeyingActions& act = step.actions;
    s.pattern = record.Pattern;
    s.code = record.Code;
    s.ticks = 0;

    if (record.Pattern == 0) {
        // Controls that take no time let the tick go on, so a character after them starts this
        // tick.
        switch (record.Code) {
        case kCtlEnd: act.add({Kind::Stop}); break;
        case kCtlBracketOpen:
            s.inBracket = true;
            if (!config.code_disp) act.add({Kind::Show, showchar::kBracketOpen});
            step.tickOver = false;
            break;
        case kCtlBracketClose:
            // A letter gap that posts nothing; the tick that takes ] does not count towards it.
            s.inBracket = false;
            s.code = 0;
            s.phase = KeyingPhase::LetterGap;
            if (!config.code_disp) act.add({Kind::Show, showchar::kBracketClose});
            break;
        case kCtlNewLine:
            s.phase = KeyingPhase::CrPause;
            act.add({Kind::Show, showchar::kNewLine});
            break;
        case kCtlMeasureStart:
            act.add({Kind::MeasureStart});
            step.tickOver = false;
            break;
        case kCtlMeasureEnd:
            act.add({Kind::MeasureEnd});
            step.tickOver = false;
            break;
        case kCtlWabunOn:
            act.add({Kind::Show, showchar::kWabunNow});
            step.tickOver = false;
            break;
        case kCtlLatinOn:
            act.add({Kind::Show, showchar::kLatinNow});
            step.tickOver = false;
            break;
        default: break; // an unknown control is consumed and ignored, and so is the tick
        }
        return step;
    }
    // A pattern without a character is consumed and ignored.
    if (s.code == 0) return step;
    s.pattern = normalisePattern(s.pattern);
    s.phase = phaseOfTopElement(s.pattern);
    // The first element counts this tick.
    step.tickOver = false;
    return step;
}

// An element has ended: on to the next one, or to the letter gap when none is left.
void nextElement(KeyingState& s, const KeyingConfig& config, KeyingActions& act) {
    s.pattern <<= 2;
    s.phase = phaseOfTopElement(s.pattern);
    s.ticks = 0;
    // Inside a prosign the letter gap is skipped: the letters run together like elements.
    if (s.inBracket && s.phase == KeyingPhase::LetterGap) {
        if (!config.code_disp) act.add({Kind::Show, s.code});
        s.phase = KeyingPhase::Fetch;
    }
}

// A dot or a dash: its tone from the first tick, off at `end_tick` (the tone's units plus the gap
// after it), its sign shown then in code display.
void timeElement(KeyingState& s, const KeyingConfig& config, KeyingActions& act, int tone_kind,
                 int end_tick, std::uint32_t sign) {
    const auto kind = static_cast<std::uint32_t>(tone_kind);
    if (s.ticks == 1) act.add({Kind::ToneOn, kind});
    if (s.ticks == end_tick) {
        act.add({Kind::ToneOff, kind});
        if (config.code_disp) act.add({Kind::Show, sign});
        nextElement(s, config, act);
    }
}

// The step of a tick passing.
KeyingStep pass(const KeyingState& state, const KeyingConfig& config) {
    KeyingStep step{state, {}, true};
    KeyingState& s = step.state;
    KeyingActions& act = step.actions;
    if (s.phase == KeyingPhase::Fetch) return step; // nothing to time

    ++s.ticks;
    switch (s.phase) {
    case KeyingPhase::Dot: timeElement(s, config, act, kToneDot, 2, showchar::kDot); break;
    case KeyingPhase::Dash: timeElement(s, config, act, kToneDash, 4, showchar::kDash); break;
    case KeyingPhase::WordSpace:
        if (s.ticks == 2) {
            if (config.code_disp) act.add({Kind::Show, showchar::kSpace});
            nextElement(s, config, act);
        }
        break;
    case KeyingPhase::CrPause:
        if (s.ticks > config.cr_ticks) s.phase = KeyingPhase::Fetch;
        break;
    case KeyingPhase::LetterGap:
        if (s.ticks == 2) {
            s.phase = KeyingPhase::Fetch;
            if (s.code != 0) act.add({Kind::Show, config.code_disp ? showchar::kSpace : s.code});
        }
        break;
    case KeyingPhase::Fetch: break; // returned above
    }
    return step;
}

} // namespace

IdleTicks idleTicksAhead(const KeyingState& state, const KeyingConfig& config) {
    IdleTicks idle{0, state};
    while (idle.after.phase != KeyingPhase::Fetch) {
        const KeyingStep step = pass(idle.after, config);
        if (step.actions.size() != 0) break;
        idle.after = step.state;
        ++idle.count;
    }
    return idle;
}

KeyingStep nextKeying(const KeyingState& state, const KeyingConfig& config, KeyingInput input) {
    if (input.record == nullptr) return pass(state, config);
    assert(state.phase == KeyingPhase::Fetch);
    return take(state, config, *input.record);
}

} // namespace tavy
