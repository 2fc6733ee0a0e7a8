#pragma once
// The texts the environment dialog derives from values: the pitch label beside `ToneKey` and the
// speed test's result. The dialog only shows them.

#include <string>

namespace tavy {

// The frequency of MIDI note `tone_key` as "%5dHz": note 81 gives "  880Hz". A note outside the
// note table gives an empty text.
std::string KeyCycText(int tone_key);

// The speed test's result for the time "PARIS " took: "6.012秒（50字/分）", the speed being
// 300000 / ms rounded half up. A duration of 0 (nothing was measured, e.g. the test was stopped
// before the word was played) gives a text that says so, and no speed.
std::string TestResultText(int measured_ms);

} // namespace tavy
