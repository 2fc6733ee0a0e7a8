#pragma once
// `PlayFile`: plays a data file straight from disk, byte by byte, as the text-file practice, each
// file of a file-random list and the Home/F12 key do. It has a comment syntax of its own (';' to
// the end of the line; after '|' in a comment, a comment message shown in the memo), converts
// full-width characters to their single-byte forms (ヰ and ヱ to 0x60 and 0x7E) and sends letters
// in capitals.

#include "practice/practice_context.h"

#include <string>

namespace tavy {

// The longest comment message shown; the rest of a longer one is dropped.
constexpr int kCommentMessageBytes = 97;

// Plays the file at `path` (no folder resolution). 0 when its end was reached; 1 when the practice
// was stopped; -1 when it cannot be opened, after the message
// "<path>ファイルが\nオープンできません".
int PlayFile(PracticeContext& practice, const std::string& path);

} // namespace tavy
