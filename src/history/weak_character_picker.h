#pragma once
// Random characters for a lesson that come back more often the worse the user copies them. Each
// character's weight is 1 + 4 × its error rate, the rate smoothed as (missed + 1) / (sent + 2): a
// character always copied right tends to weight 1, one always missed to 5, and one never sent yet
// (a lesson's new character) starts at 3. So the weakest comes at most five times as often as the
// strongest, and none ever disappears. Pure: the caller draws the random number (`pickWeighted`).

#include "history/history_statistics.h"
#include "practice/lesson_draw.h"

#include <QStringList>

#include <vector>

namespace tavy {

// The weight of each of `characters`, from the statistics (characters not in them never sent).
std::vector<double> characterWeights(const QStringList& characters,
                                     const std::vector<CharFigures>& statistics);

} // namespace tavy
