#pragma once
// The text sources of the receive practices that need no data file, each one pass of the practice
// loop: ear training, random code groups (whose engine also serves the character-random file mode),
// keyboard input, repeat and the speed test. All text leaves through the practice's `SendChar` and
// `SendText`, so the escapes and the automatic alphabet switch apply everywhere.

#include "practice/practice_context.h"

#include <string_view>

namespace tavy {

// The message of a timed run whose text has no character that can be sounded: it would never use up
// its time, so it ends instead.
inline constexpr std::string_view kNothingToSend = "練習データに送信できる文字がありません！";

// The parts the timed runs (random groups, word random) share: the budget of `RndTime` minutes in
// units, the preamble (its units taken from the budget) and the ending with its new line.
int timeBudgetUnits(const PracticeContext& practice);
void sendPreamble(PracticeContext& practice, int& budget_units);
void sendEnding(PracticeContext& practice);

// Ear training: the whole character set in order, then a new line.
void runEarTraining(PracticeContext& practice);

// Random code groups from the practice's character set for `RndTime` minutes, framed by the
// preamble "HR HR [BT] " (Wabun: "HR HR [ﾎﾚ] ") and the ending "[AR]" (Wabun: "[ﾗﾀ]"). With a
// lesson the groups take the lesson's characters instead, each as often as its weight says.
void runRandomGroups(PracticeContext& practice);

// Keyboard input: sends what the keys in the key queue map to until the practice is stopped.
void runKeyboardInput(PracticeContext& practice);

// `PlayRepeat`: the lines of the practice text (the previous practice's output) again, without the
// ';' lines.
void PlayRepeat(PracticeContext& practice);

// The speed test: "PARIS " between the measuring marks, once whatever the loop flag says.
void runSpeedTest(PracticeContext& practice);

} // namespace tavy
