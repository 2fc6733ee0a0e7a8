#pragma once
// A scored copy as the history keeps it: one CharResult a column of the alignment, word gaps
// left out (they count in no figure).
//
// Pure function; any thread.

#include "history/practice_record.h"
#include "training/copy_check.h"

#include <string_view>
#include <vector>

namespace tavy {

// `sent` and `copy`: the texts `check` was made of.
std::vector<CharResult> charResultsOf(const CopyCheck& check, std::string_view sent,
                                      std::string_view copy);

} // namespace tavy
