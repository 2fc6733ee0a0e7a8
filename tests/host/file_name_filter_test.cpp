/*
 * Covers FileNameFilter, which takes the open or save dialog's filter string apart into its
 * display texts, in order, and tells by an entry's index whether a file name passes that entry.
 */
#include "host/file_name_filter.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

TEST(FileNameFilter, showsTheFilterTextsAsTheyStand) {
    EXPECT_EQ(FileNameFilter(QString::fromUtf8(kOpenDialogFilter)).texts(),
              (QStringList{QStringLiteral("データファイル(*.tvy, *.txt)"),
                           QStringLiteral("全てのファイル(*.*)")}));
    EXPECT_EQ(FileNameFilter(QString::fromUtf8(kSaveDialogFilter)).texts(),
              (QStringList{QStringLiteral("全てのファイル(*.*)"),
                           QStringLiteral("テキストファイル(*.txt)"),
                           QStringLiteral("データファイル(*.tvy)")}));
}

struct MatchCase {
    int index;
    const char* name;
    bool matches;
};

class OpenDialogFilterMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(OpenDialogFilterMatch, matchesWithoutRegardToCase_andAllFilesMatchesEveryName) {
    const FileNameFilter filter(QString::fromUtf8(kOpenDialogFilter));
    EXPECT_EQ(filter.matches(GetParam().index, QString::fromUtf8(GetParam().name)),
              GetParam().matches);
}

// Entry 0 wants .tvy or .txt at the very end: "notes.tvy.bak" fails, and so does "tvy", which has
// no dot. Entry 1 shows *.* but takes "README", without a dot, as well. Index 2 is past the last
// entry and matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, OpenDialogFilterMatch,
    testing::Values(MatchCase{0, "SAMPLE1.TVY", true}, MatchCase{0, "memo.txt", true},
                    MatchCase{0, "練習.Tvy", true}, MatchCase{0, "notes.tvy.bak", false},
                    MatchCase{0, "tvy", false}, MatchCase{0, "README", false},
                    MatchCase{1, "README", true}, MatchCase{1, ".hidden", true},
                    MatchCase{1, "a.b.c", true}, MatchCase{2, "SAMPLE1.TVY", false}));

} // namespace
} // namespace tavy
