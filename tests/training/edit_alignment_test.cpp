// The alignment's three ways (whole table, band, halves) give a path of the least cost, and the
// path is a real alignment of the two texts.

#include "training/edit_alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tavy {
namespace {

constexpr std::uint32_t kSpace = ' ';

// The least cost, from the whole table.
int leastCost(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool swap = (a[i - 1] == kSpace) != (b[j - 1] == kSpace);
            const int sub = a[i - 1] == b[j - 1] ? 0 : swap ? 3 : 1;
            const int up = row[j];
            row[j] = std::min({diagonal + sub, up + 1, row[j - 1] + 1});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The cost of a path, after checking that it walks both texts in order, each character once.
int pathCost(const std::vector<EditStep>& steps, const std::vector<std::uint32_t>& a,
             const std::vector<std::uint32_t>& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    int cost = 0;
    for (const EditStep& s : steps) {
        switch (s.kind) {
        case EditKind::Match:
        case EditKind::Substitution:
            EXPECT_EQ(s.sent, i);
            EXPECT_EQ(s.copy, j);
            EXPECT_EQ(a[i] == b[j], s.kind == EditKind::Match);
            EXPECT_FALSE((a[i] == kSpace) != (b[j] == kSpace)) << "space swapped at " << i;
            cost += s.kind == EditKind::Match ? 0 : 1;
            ++i;
            ++j;
            break;
        case EditKind::Deletion:
            EXPECT_EQ(s.sent, i);
            ++i;
            ++cost;
            break;
        case EditKind::Insertion:
            EXPECT_EQ(s.copy, j);
            ++j;
            ++cost;
            break;
        }
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
    return cost;
}

// Groups of letters and their copy with `slips` random edits.
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>
sentAndCopy(std::size_t length, int slips, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> sent;
    for (std::size_t i = 0; i < length; ++i)
        sent.push_back(i % 6 == 5 ? kSpace : 'A' + static_cast<std::uint32_t>(rng() % 4));
    std::vector<std::uint32_t> copy = sent;
    for (int k = 0; k < slips && !copy.empty(); ++k) {
        const std::size_t at = rng() % copy.size();
        switch (rng() % 3) {
        case 0: copy[at] = 'A' + static_cast<std::uint32_t>(rng() % 4); break;
        case 1: copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(at), 'B'); break;
        }
    }
    return {sent, copy};
}

struct WayCase {
    const char* name;
    std::size_t length;
    int slips;
    AlignmentLimits limits;
};

class AlignmentWays : public ::testing::TestWithParam<WayCase> {};

TEST_P(AlignmentWays, givesALeastCostPath) {
    const WayCase& c = GetParam();
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const auto [sent, copy] = sentAndCopy(c.length, c.slips, seed);
        const auto steps = alignEdits(sent, copy, kSpace, c.limits);
        EXPECT_EQ(pathCost(steps, sent, copy), leastCost(sent, copy)) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AlignmentWays,
    ::testing::Values(WayCase{"wholeTable", 300, 30, {}},
                      // A few slips: the first band holds the path.
                      WayCase{"band", 600, 10, {1000, std::size_t{1} << 20}},
                      // Many slips: the band widens before it holds the path.
                      WayCase{"widenedBand", 600, 200, {1000, std::size_t{1} << 20}},
                      // No band fits: halves, down to small whole tables.
                      WayCase{"halves", 600, 200, {1000, 1000}},
                      // A copy unlike the text.
                      WayCase{"garbage", 400, 1000, {500, 500}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(EditAlignment, oneSideEmpty_isAllInsertionsOrDeletions) {
    const std::vector<std::uint32_t> text{'A', 'B'};
    const std::vector<std::uint32_t> none;
    const auto inserted = alignEdits(none, text, kSpace);
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(inserted[1].kind, EditKind::Insertion);
    EXPECT_EQ(inserted[1].copy, 1u);
    const auto deleted = alignEdits(text, none, kSpace);
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].kind, EditKind::Deletion);
}

} // namespace
} // namespace tavy
