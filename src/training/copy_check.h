#pragma once
// The score of a copy: what the user copied aligned with what was sent, character by character,
// with the figures a trainer shows.
//
// Figures count characters, not word gaps: the spaces take part in the alignment (a missed or
// invented word gap is shown) but never in the accuracy or the speed, so "CQDE" for "CQ DE" is a
// spacing slip, not a wrong character.
//   accuracy_percent   matches / (matches + substitutions + deletions + insertions) × 100; 100 for
//                      two empty texts. An invented character costs as a missed one does.
//   chars_per_minute   correctly copied characters per minute of the practice, when its length
//                      is known.
//
// Pure function; any thread.

#include "training/check_text.h"
#include "training/edit_alignment.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

struct CopyCheck {
    std::vector<CheckChar> sent;
    std::vector<CheckChar> copy;
    std::vector<EditStep> steps;
    // Characters other than spaces.
    int sent_chars = 0;
    int copied_chars = 0;
    int matches = 0;
    int substitutions = 0;
    int insertions = 0;
    int deletions = 0;
    double accuracy_percent = 100.0;
    std::optional<double> chars_per_minute;
};

// `seconds`: the length of the practice, when known (positive).
CopyCheck checkCopy(std::string_view sent_utf8, std::string_view copy_utf8,
                    std::optional<double> seconds);

// True when the step concerns a word gap (on either side).
bool isSpaceStep(const CopyCheck& check, const EditStep& step);

} // namespace tavy
