#pragma once
// The edit-distance alignment of a copy against what was sent: the fewest edits that turn the sent
// characters into the copied ones, as a path of matches, substitutions, insertions (a character
// only in the copy) and deletions (a sent character missing from the copy).
//
// Costs: 0 a match, 1 a substitution, an insertion or a deletion; a space is never substituted by
// a character or a character by a space (such a pair is a deletion and an insertion), so a missing
// word gap never shifts the characters around it.
//
// A copy that is mostly right is aligned in a band around the diagonal, widened until the band
// provably holds the best path: time and memory O(n·e) for e edits. Beyond a bounded band, the
// table is split in halves (Hirschberg): time O(n·m), memory O(n + m), so an hour of copy at any
// speed and of any quality aligns without holding the whole table.
//
// Pure function; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavy {

enum class EditKind { Match, Substitution, Insertion, Deletion };

struct EditStep {
    EditKind kind;
    // Indices into the sent and the copied characters. An insertion has no sent character and a
    // deletion no copied one: there the index is the position the step stands before.
    std::size_t sent;
    std::size_t copy;
};

// How much table each way of aligning may hold, in cells.
struct AlignmentLimits {
    std::size_t block_cells = std::size_t{1} << 22; // the whole table at once (a byte a cell)
    std::size_t band_cells = std::size_t{1} << 28;  // a band around the diagonal (2 bits a cell)
};

// Keys equal to `space` are the word gaps.
std::vector<EditStep> alignEdits(std::span<const std::uint32_t> sent,
                                 std::span<const std::uint32_t> copy, std::uint32_t space,
                                 const AlignmentLimits& limits = {});

} // namespace tavy
