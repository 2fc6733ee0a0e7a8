#pragma once
// The runs of the data-file modes, one pass each: text file (3), file random (4), word random (5),
// character random (6) and line random (7). The lists of modes 4, 5 and 7 are the practice text's
// lines, as the last practice load left them; picks go through the program's shuffle picker.

#include "practice/practice_context.h"

#include <string_view>

namespace tavy {

// The message for a list mode whose data file holds no data line to pick; the practice then ends.
inline constexpr std::string_view kNoDataLines = "データファイルに練習データの行がありません！";

// Mode 3: plays the file named by DataFile, looked up in DataDir when the name has no folder.
void runTextFile(PracticeContext& practice);
// Mode 4: plays one file named by a random line, looked up beside the list when it has no folder.
void runFileRandom(PracticeContext& practice);
// Mode 5: random lines run together for RndTime minutes, framed like the random groups.
void runWordRandom(PracticeContext& practice);
// Mode 6: random groups from the characters of the first line.
void runCharRandom(PracticeContext& practice);
// Mode 7: one random line and a new line.
void runLineRandom(PracticeContext& practice);

} // namespace tavy
