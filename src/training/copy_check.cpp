/*
 * Scores a copy by splitting both texts into canonical characters, aligning their keys and
 * tallying the resulting steps. The steps index into the `sent` and `copy` lists kept in the same
 * result, so the three belong together.
 */
#include "training/copy_check.h"

namespace tavy {

namespace {

std::vector<std::uint32_t> keysOf(const std::vector<CheckChar>& chars) {
    std::vector<std::uint32_t> keys;
    keys.reserve(chars.size());
    for (const CheckChar& c : chars)
        keys.push_back(c.key);
    return keys;
}

int countChars(const std::vector<CheckChar>& chars) {
    int count = 0;
    for (const CheckChar& c : chars)
        if (!isCheckSpace(c.key)) ++count;
    return count;
}

} // namespace

bool isSpaceStep(const CopyCheck& check, const EditStep& step) {
    switch (step.kind) {
    // An insertion's sent index may be one past the end, so the copied side is read. A match or
    // substitution can be judged by its sent side, because the alignment does not pair a space
    // with another character.
    case EditKind::Insertion: return isCheckSpace(check.copy[step.copy].key);
    case EditKind::Deletion: return isCheckSpace(check.sent[step.sent].key);
    default: return isCheckSpace(check.sent[step.sent].key);
    }
}

CopyCheck checkCopy(std::string_view sent_utf8, std::string_view copy_utf8,
                    std::optional<double> seconds) {
    CopyCheck check;
    check.sent = splitCheckChars(sent_utf8);
    check.copy = splitCheckChars(copy_utf8);
    // The space passed here must be the key that isCheckSpace recognises.
    check.steps = alignEdits(keysOf(check.sent), keysOf(check.copy), ' ');
    check.sent_chars = countChars(check.sent);
    check.copied_chars = countChars(check.copy);
    for (const EditStep& step : check.steps) {
        if (isSpaceStep(check, step)) continue;
        switch (step.kind) {
        case EditKind::Match: ++check.matches; break;
        case EditKind::Substitution: ++check.substitutions; break;
        case EditKind::Insertion: ++check.insertions; break;
        case EditKind::Deletion: ++check.deletions; break;
        }
    }
    const int scored = check.matches + check.substitutions + check.insertions + check.deletions;
    // With nothing to score the default of 100 stays.
    if (scored > 0) check.accuracy_percent = 100.0 * check.matches / scored;
    // 50 matches in 30 seconds give 100.
    if (seconds && *seconds > 0) check.chars_per_minute = check.matches * 60.0 / *seconds;
    return check;
}

} // namespace tavy
