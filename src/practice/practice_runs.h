#pragma once
// One pass of a practice: the text source of a practice mode, run once by the practice thread's
// loop (which sleeps before each pass and waits for the queue to drain after it).

#include "practice/practice_context.h"

namespace tavy {

// Runs the text source of `mode` once: -1 repeat, 0 ear training, 1 random code groups, 2 keyboard
// input, 3 text file, 4 file random, 5 word random, 6 character random, 7 line random; the speed
// test for -2 and for any other number (the send practice, 8, has a run of its own in the thread).
void runPracticePass(int mode, PracticeContext& practice);

} // namespace tavy
