/*
 * Turns an alignment into history entries by walking its steps in order, dropping the space steps
 * and copying out the characters each remaining step refers to.
 */
#include "history/copy_results.h"

namespace tavy {
namespace {

CharResultKind resultKind(EditKind kind) {
    switch (kind) {
    case EditKind::Match: return CharResultKind::Match;
    case EditKind::Substitution: return CharResultKind::Substitution;
    case EditKind::Insertion: return CharResultKind::Insertion;
    case EditKind::Deletion: return CharResultKind::Deletion;
    }
    return CharResultKind::Match;
}

} // namespace

std::vector<CharResult> charResultsOf(const CopyCheck& check, std::string_view sent,
                                      std::string_view copy) {
    std::vector<CharResult> results;
    // An upper bound, since skipped spaces can leave fewer results than steps.
    results.reserve(check.steps.size());
    for (const EditStep& step : check.steps) {
        if (isSpaceStep(check, step)) continue;
        CharResult result;
        result.kind = resultKind(step.kind);
        // An insertion has no sent character, so `step.sent` is not read and `sent` stays empty; a
        // deletion likewise leaves `copied` empty.
        if (step.kind != EditKind::Insertion)
            result.sent = QString::fromStdString(checkCharText(check.sent[step.sent], sent));
        if (step.kind != EditKind::Deletion)
            result.copied = QString::fromStdString(checkCharText(check.copy[step.copy], copy));
        results.push_back(std::move(result));
    }
    return results;
}

} // namespace tavy
