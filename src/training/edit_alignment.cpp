/*
 * Finds a cheapest edit path between two key sequences, choosing the method by table size. A small
 * table is filled whole; a larger one is first tried as a widening band around the diagonal and,
 * if the band outgrows its limit, is split in halves until the pieces are small. All three ways
 * append to one step list in text order, and the splitting and the block share working buffers, so
 * the order of calls inside matters.
 */
#include "training/edit_alignment.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace tavy {

namespace {

// The first half-width of the band; it doubles until the band holds the best path.
constexpr std::size_t kFirstBand = 32;
// Never cheaper than a deletion and an insertion.
constexpr int kSpaceSwapCost = 3;

using Keys = std::span<const std::uint32_t>;

// Serves one alignment: run() moves the steps out at the end, and the spans must outlive the
// object because it does not own the keys.
class Aligner {
public:
    Aligner(Keys sent, Keys copy, std::uint32_t space, const AlignmentLimits& limits)
        : m_sent(sent), m_copy(copy), m_space(space), m_limits(limits) {}

    std::vector<EditStep> run() {
        const std::size_t n = m_sent.size();
        const std::size_t m = m_copy.size();
        m_steps.reserve(std::max(n, m));
        if ((n + 1) * (m + 1) > m_limits.block_cells) {
            // A copy is mostly right: its best path keeps near the diagonal.
            const std::size_t skew = n > m ? n - m : m - n;
            // The condition is the size of the band's table. For n = m = 10000 the first try holds
            // 10001 × 65 cells instead of about 100 million.
            for (std::size_t band = kFirstBand;
                 (n + 1) * (2 * band + skew + 1) <= m_limits.band_cells; band *= 2) {
                // A failed try returns before it adds steps, so the next one starts from an empty
                // list.
                if (alignBand(band)) return std::move(m_steps);
            }
        }
        align(0, n, 0, m);
        return std::move(m_steps);
    }

private:
    int substitution(std::uint32_t a, std::uint32_t b) const {
        if (a == b) return 0;
        // At 3, a swap with a space loses to a deletion plus an insertion at 2, so a best path
        // does not contain one.
        return (a == m_space) != (b == m_space) ? kSpaceSwapCost : 1;
    }

    void align(std::size_t s0, std::size_t s1, std::size_t c0, std::size_t c1) {
        // With one side used up the rest is all insertions or all deletions; both sides empty adds
        // nothing.
        if (s0 == s1) {
            for (std::size_t c = c0; c < c1; ++c)
                m_steps.push_back({EditKind::Insertion, s0, c});
            return;
        }
        if (c0 == c1) {
            for (std::size_t s = s0; s < s1; ++s)
                m_steps.push_back({EditKind::Deletion, s, c0});
            return;
        }
        // A single sent character must go to the block whatever its size: its middle would be s0,
        // and the second half could be the same range again, without end.
        if ((s1 - s0 + 1) * (c1 - c0 + 1) <= m_limits.block_cells || s1 - s0 == 1) {
            alignBlock(s0, s1, c0, c1);
            return;
        }
        // Hirschberg: the best copy position to meet the middle of the sent range.
        const std::size_t mid = s0 + (s1 - s0) / 2;
        forwardCosts(s0, mid, c0, c1, m_forward);
        backwardCosts(mid, s1, c0, c1, m_backward);
        std::size_t best = 0;
        int best_cost = std::numeric_limits<int>::max();
        // The sum is the cost of the best path that passes through this copy position at `mid`;
        // its minimum is the cost of the whole range. On a tie the first position wins.
        for (std::size_t j = 0; j <= c1 - c0; ++j) {
            const int cost = m_forward[j] + m_backward[j];
            if (cost < best_cost) {
                best_cost = cost;
                best = j;
            }
        }
        // Both cost rows are finished with here, so the recursion may overwrite them. The left
        // half goes first because steps are appended in text order.
        align(s0, mid, c0, c0 + best);
        align(mid, s1, c0 + best, c1);
    }

    // costs[j]: the cost of aligning sent[s0, s1) with copy[c0, c0 + j).
    void forwardCosts(std::size_t s0, std::size_t s1, std::size_t c0, std::size_t c1,
                      std::vector<int>& costs) const {
        const std::size_t m = c1 - c0;
        costs.resize(m + 1);
        for (std::size_t j = 0; j <= m; ++j)
            costs[j] = static_cast<int>(j);
        // One row is updated in place: `up` saves the old value before it is overwritten, and
        // `diagonal` carries the old value of the column to the left. For sent "A" and copy "AB"
        // the row goes from 0 1 2 to 1 0 1.
        for (std::size_t i = s0; i < s1; ++i) {
            int diagonal = costs[0];
            costs[0] += 1;
            for (std::size_t j = 1; j <= m; ++j) {
                const int up = costs[j];
                costs[j] = std::min({diagonal + substitution(m_sent[i], m_copy[c0 + j - 1]), up + 1,
                                     costs[j - 1] + 1});
                diagonal = up;
            }
        }
    }

    // costs[j]: the cost of aligning sent[s0, s1) with copy[c0 + j, c1).
    void backwardCosts(std::size_t s0, std::size_t s1, std::size_t c0, std::size_t c1,
                       std::vector<int>& costs) const {
        const std::size_t m = c1 - c0;
        costs.resize(m + 1);
        for (std::size_t j = 0; j <= m; ++j)
            costs[j] = static_cast<int>(m - j);
        // The mirror of forwardCosts: rows and columns run from the end, so the neighbour already
        // updated is j + 1, and costs[m] counts sent characters deleted up to s1.
        for (std::size_t i = s1; i-- > s0;) {
            int diagonal = costs[m];
            costs[m] += 1;
            for (std::size_t j = m; j-- > 0;) {
                const int down = costs[j];
                costs[j] = std::min({diagonal + substitution(m_sent[i], m_copy[c0 + j]), down + 1,
                                     costs[j + 1] + 1});
                diagonal = down;
            }
        }
    }

    // The table within `band` of the diagonals from the start and to the end. The path is taken
    // when it is provably the best: leaving the band costs at least 2 (band + 1) + skew edits.
    bool alignBand(std::size_t band) {
        enum : std::uint8_t { kDiagonal, kUp, kLeft };
        // Half the maximum leaves room to add an edit's cost without overflow.
        constexpr int kOut = std::numeric_limits<int>::max() / 2;
        const auto n = static_cast<std::ptrdiff_t>(m_sent.size());
        const auto m = static_cast<std::ptrdiff_t>(m_copy.size());
        const auto k = static_cast<std::ptrdiff_t>(band);
        // Both the start (offset 0) and the end (offset m - n) lie at least `band` inside the
        // limits. With n = 2100, m = 2095 and a band of 32, offsets run from -37 to 32.
        const std::ptrdiff_t low = std::min<std::ptrdiff_t>(0, m - n) - k; // offset j - i
        const std::ptrdiff_t high = std::max<std::ptrdiff_t>(0, m - n) + k;
        const auto width = static_cast<std::size_t>(high - low + 1);
        // Four cells share a byte, rounded up. The zero fill is needed because setDirection only
        // ORs bits in, so a cell may be set once per table. Cell 6 is in byte 1, bits 4 and 5.
        m_directions.assign((static_cast<std::size_t>(n + 1) * width + 3) / 4, 0);
        const auto setDirection = [this](std::size_t cell, std::uint8_t direction) {
            m_directions[cell / 4] |= static_cast<std::uint8_t>(direction << (2 * (cell % 4)));
        };
        const auto directionAt = [this](std::size_t cell) {
            return static_cast<std::uint8_t>((m_directions[cell / 4] >> (2 * (cell % 4))) & 3);
        };
        std::vector<int> previous(width, kOut);
        std::vector<int> current(width, kOut);
        for (std::ptrdiff_t i = 0; i <= n; ++i) {
            // After the swap this row still holds costs from two rows back; cells outside the text
            // or the band must read as unreachable.
            std::fill(current.begin(), current.end(), kOut);
            const std::ptrdiff_t j_first = std::max<std::ptrdiff_t>(0, i + low);
            const std::ptrdiff_t j_last = std::min(m, i + high);
            for (std::ptrdiff_t j = j_first; j <= j_last; ++j) {
                // Columns are stored by offset from the diagonal, so going down a row shifts them:
                // the diagonal neighbour has the same index, the one above is at + 1 and the left
                // one at - 1.
                const auto at = static_cast<std::size_t>(j - i - low);
                std::uint8_t direction = kDiagonal;
                if (i == 0 && j == 0) {
                    current[at] = 0;
                    continue;
                }
                int cost = kOut;
                if (i > 0 && j > 0)
                    cost = previous[at] + substitution(m_sent[static_cast<std::size_t>(i - 1)],
                                                       m_copy[static_cast<std::size_t>(j - 1)]);
                // Strict comparisons keep the diagonal on a tie, then the deletion, as alignBlock
                // does.
                if (i > 0 && at + 1 < width && previous[at + 1] + 1 < cost) {
                    cost = previous[at + 1] + 1;
                    direction = kUp;
                }
                if (j > 0 && at > 0 && current[at - 1] + 1 < cost) {
                    cost = current[at - 1] + 1;
                    direction = kLeft;
                }
                current[at] = cost;
                setDirection(static_cast<std::size_t>(i) * width + at, direction);
            }
            std::swap(previous, current);
        }
        // The last swap left row n in `previous`.
        const int best = previous[static_cast<std::size_t>(m - n - low)];
        // A path outside the band must go band + 1 past one limit's corner and come back, besides
        // covering the skew. For equal lengths and a band of 32 that takes at least 66 edits, so a
        // cost up to 66 cannot be beaten outside.
        if (best > 2 * static_cast<int>(band + 1) + static_cast<int>(high - low) - 2 * k)
            return false;

        std::ptrdiff_t i = n;
        std::ptrdiff_t j = m;
        // Directions lead to neighbours inside the band, so the walk stays in it and stops at the
        // origin, whose direction is not read.
        while (i > 0 || j > 0) {
            const auto at = static_cast<std::size_t>(j - i - low);
            const auto si = static_cast<std::size_t>(i);
            const auto cj = static_cast<std::size_t>(j);
            switch (directionAt(si * width + at)) {
            case kDiagonal: {
                --i;
                --j;
                const bool same = m_sent[si - 1] == m_copy[cj - 1];
                m_steps.push_back(
                    {same ? EditKind::Match : EditKind::Substitution, si - 1, cj - 1});
                break;
            }
            case kUp:
                --i;
                // `cj` is the number of copied characters before this point, which is the position
                // the deletion stands before.
                m_steps.push_back({EditKind::Deletion, si - 1, cj});
                break;
            default:
                --j;
                m_steps.push_back({EditKind::Insertion, si, cj - 1});
                break;
            }
        }
        std::reverse(m_steps.begin(), m_steps.end());
        return true;
    }

    // The whole table of a small block, with a direction per cell, then the path back.
    void alignBlock(std::size_t s0, std::size_t s1, std::size_t c0, std::size_t c1) {
        enum : std::uint8_t { kDiagonal, kUp, kLeft };
        const std::size_t n = s1 - s0;
        const std::size_t m = c1 - c0;
        m_directions.assign((n + 1) * (m + 1), kDiagonal);
        // Borrows the forward row as the cost row; align() has no more use for its contents when
        // it gets here.
        std::vector<int>& costs = m_forward;
        costs.resize(m + 1);
        for (std::size_t j = 0; j <= m; ++j) {
            costs[j] = static_cast<int>(j);
            // Along the top edge the only way back is left, along the first column only up; this
            // keeps the walk back from running below index 0.
            m_directions[j] = kLeft;
        }
        for (std::size_t i = 1; i <= n; ++i) {
            int diagonal = costs[0];
            costs[0] += 1;
            m_directions[i * (m + 1)] = kUp;
            for (std::size_t j = 1; j <= m; ++j) {
                const int up = costs[j];
                // Ties prefer a substitution, then a deletion: the copy's errors read in place.
                int cost = diagonal + substitution(m_sent[s0 + i - 1], m_copy[c0 + j - 1]);
                std::uint8_t direction = kDiagonal;
                if (up + 1 < cost) {
                    cost = up + 1;
                    direction = kUp;
                }
                if (costs[j - 1] + 1 < cost) {
                    cost = costs[j - 1] + 1;
                    direction = kLeft;
                }
                costs[j] = cost;
                m_directions[i * (m + 1) + j] = direction;
                diagonal = up;
            }
        }
        // Steps of earlier ranges are already in the list, so only those added from here on are
        // reversed.
        const std::size_t first = m_steps.size();
        std::size_t i = n;
        std::size_t j = m;
        // For sent "CQ DE" and copy "CQDE" the walk yields E, D, a deletion at sent 2 and copy 2,
        // then Q and C; the reversal puts them in text order.
        while (i > 0 || j > 0) {
            switch (m_directions[i * (m + 1) + j]) {
            case kDiagonal: {
                --i;
                --j;
                const bool same = m_sent[s0 + i] == m_copy[c0 + j];
                m_steps.push_back(
                    {same ? EditKind::Match : EditKind::Substitution, s0 + i, c0 + j});
                break;
            }
            case kUp:
                --i;
                m_steps.push_back({EditKind::Deletion, s0 + i, c0 + j});
                break;
            default:
                --j;
                m_steps.push_back({EditKind::Insertion, s0 + i, c0 + j});
                break;
            }
        }
        std::reverse(m_steps.begin() + static_cast<std::ptrdiff_t>(first), m_steps.end());
    }

    Keys m_sent;
    Keys m_copy;
    std::uint32_t m_space;
    AlignmentLimits m_limits;
    std::vector<EditStep> m_steps;
    std::vector<int> m_forward;
    std::vector<int> m_backward;
    // Two layouts share this buffer: alignBand packs four cells to a byte, alignBlock uses a byte
    // per cell. Each resets it before use.
    std::vector<std::uint8_t> m_directions;
};

} // namespace

std::vector<EditStep> alignEdits(Keys sent, Keys copy, std::uint32_t space,
                                 const AlignmentLimits& limits) {
    return Aligner(sent, copy, space, limits).run();
}

} // namespace tavy
