/*
 * Picks the generator for a mode number and runs it to its end on the calling thread. No result
 * comes back, so a caller learns of a stop only from the practice object.
 */
#include "practice/practice_runs.h"

#include "practice/file_runs.h"
#include "practice/generators.h"

namespace tavy {

void runPracticePass(int mode, PracticeContext& practice) {
    switch (mode) {
    case -1: PlayRepeat(practice); break;
    case 0: runEarTraining(practice); break;
    case 1: runRandomGroups(practice); break;
    case 2: runKeyboardInput(practice); break;
    case 3: runTextFile(practice); break;
    case 4: runFileRandom(practice); break;
    case 5: runWordRandom(practice); break;
    case 6: runCharRandom(practice); break;
    case 7: runLineRandom(practice); break;
    // Mode 8 would land here too, so the caller must keep it away.
    default: runSpeedTest(practice); break;
    }
}

} // namespace tavy
