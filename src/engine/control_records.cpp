/*
 * Keeps one constant record per control code, in code order, so a lookup is plain indexing (code 4
 * is entry 3) and the returned address stays valid.
 */
#include "engine/control_records.h"

namespace tavy {

namespace {
// Indexed by code - 1.
constexpr CodeEntry kControlRecords[] = {
    {0, kCtlEnd, 0},     {0, kCtlBracketOpen, 0},  {0, kCtlBracketClose, 0},
    {0, kCtlNewLine, 0}, {0, kCtlMeasureStart, 0}, {0, kCtlMeasureEnd, 0},
    {0, kCtlWabunOn, 0}, {0, kCtlLatinOn, 0},
};
} // namespace

const CodeEntry* controlRecord(ControlCode code) {
    return &kControlRecords[code - 1];
}

} // namespace tavy
