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

// The step of a tick passing.
KeyingStep pass(const KeyingState& state, const KeyingConfig& config) {
    KeyingStep step{state, {}, true};
    KeyingState& s = step.state;
    KeyingActions& act = step.actions;
    if (s.phase == KeyingPhase::Fetch) return step; // nothing to time

    ++s.ticks;
    switch (s.phase) {
    case KeyingPhase::Dot:
        if (s.ticks == 1) act.add({Kind::ToneOn, kToneDot});
        if (s.ticks == 2) {
            act.add({Kind::ToneOff, kToneDot});
            if (config.code_disp) act.add({Kind::Show, showchar::kDot});
            nextElement(s, config, act);
        }
        break;
    case KeyingPhase::Dash:
        if (s.ticks == 1) act.add({Kind::ToneOn, kToneDash});
        if (s.ticks == 4) {
            act.add({Kind::ToneOff, kToneDash});
            if (config.code_disp) act.add({Kind::Show, showchar::kDash});
            nextElement(s, config, act);
        }
        break;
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

KeyingStep nextKeying(const KeyingState& state, const KeyingConfig& config, KeyingInput input) {
    if (input.record == nullptr) return pass(state, config);
    assert(state.phase == KeyingPhase::Fetch);
    return take(state, config, *input.record);
}

} // namespace tavy
