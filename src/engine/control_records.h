#pragma once
// The tone stream's control records: queued like characters (Pattern 0, Code 1-8) and carried out
// by the timer callback when they reach the front of the queue. Never part of a code table.

#include "engine/code_entry.h"

namespace tavy {

enum ControlCode : std::uint16_t {
    kCtlEnd = 1,          // stop the timer; the stream has finished
    kCtlBracketOpen = 2,  // '[': the letters up to ']' run together as one prosign
    kCtlBracketClose = 3, // ']'
    kCtlNewLine = 4,      // new line on screen, then the CR pause
    kCtlMeasureStart = 5, // start of the speed measurement
    kCtlMeasureEnd = 6,   // end of the speed measurement
    kCtlWabunOn = 7,      // the alphabet is now Wabun
    kCtlLatinOn = 8,      // the alphabet is now Latin
};

// The constant record of a control code (1-8).
const CodeEntry* controlRecord(ControlCode code);

} // namespace tavy
