/*
 * Checks how data files are found, opened, split into lines and filtered. LoadPractice drops
 * comments, directives and empty lines and returns the mode a directive names, while LoadForView
 * keeps every line and resets the mode. Both take a name and a default folder, and a failed load
 * returns -1. The fixture gives each test its own folder, message recorder and text, and the text
 * opens files through a replaceable function so that a refusal can be staged. The last tests check
 * splitting and filtering on TextLines alone, without files.
 */
#include "practice/practice_text.h"

#include "common/failing_allocation_support.h"
#include "common/temp_dir_support.h"
#include "practice/data_path.h"
#include "practice/recording_messages_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavy {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Refuses every file named LOCKED.TVY as the system refuses a file its reader may not read (even
// when the tests run as the superuser); opens the others.
int refusingLocked(const char* path, int flags, mode_t mode) {
    // The slash makes this match a whole file name, so a name that merely ends in the same letters
    // is still opened. It works because the text passes the path with its folder.
    if (std::string_view(path).ends_with("/LOCKED.TVY")) {
        // An open call reports its reason through errno. The unreadable case below expects this
        // value to come out as NoPermission.
        errno = EACCES;
        return -1;
    }
    return systemOpen(path, flags, mode);
}

class PracticeTextTest : public testing::Test {
protected:
    // Copies the stored bytes as they are, which may be Shift_JIS; viewLines is the call that
    // gives UTF-8.
    Lines lines() const {
        Lines all;
        for (int i = 0; i < text.lineCount(); ++i)
            all.push_back(text.line(i));
        return all;
    }
    // Loads `bytes` as a data file for practice and returns the mode it names.
    int loadPractice(std::string_view bytes) {
        // Each call writes the same file name again, so a second load in one test reads the new
        // bytes.
        dir.write("DATA.TVY", bytes);
        return text.LoadPractice("DATA.TVY", dir.folder(), messages);
    }

    test::TempDir dir;
    test::RecordingMessages messages;
    PracticeText text{refusingLocked};
};

TEST_F(PracticeTextTest, LoadPractice_keepsOnlyDataLines_andTakesTheDirectiveMode) {
    EXPECT_EQ(loadPractice("#FILEWORD\r\n; a comment\r\n\r\nCQ CQ\r\nDE JA1ABC\r\n"), 5);
    EXPECT_EQ(lines(), (Lines{"CQ CQ", "DE JA1ABC"}));
    EXPECT_EQ(text.FileMode(), 5);
    EXPECT_TRUE(messages.shown.empty());
}

// A directive line and the mode it gives. Mode 0 stands for a line that is removed but names no
// mode.
struct DirectiveCase {
    const char* line;
    int mode;
};

class DirectiveLine : public PracticeTextTest, public testing::WithParamInterface<DirectiveCase> {};

TEST_P(DirectiveLine, isRemoved_andSetsItsMode) {
    // The line sits between two data lines, so removing too much shows as well as removing too
    // little. Only the start of the line is compared, without regard to case: an extra S after
    // #FILECHAR still gives 6, while #FILECHA is one letter short and gives 0.
    EXPECT_EQ(loadPractice("ABC\n"s + GetParam().line + "\nDEF\n"), GetParam().mode);
    EXPECT_EQ(lines(), (Lines{"ABC", "DEF"}));
}

INSTANTIATE_TEST_SUITE_P(
    Directives, DirectiveLine,
    testing::Values(DirectiveCase{"#FILETEXT", 3}, DirectiveCase{"#FILERAND", 4},
                    DirectiveCase{"#FILEWORD", 5}, DirectiveCase{"#FILECHAR", 6},
                    DirectiveCase{"#FILELINE", 7}, DirectiveCase{"#filechar", 6},
                    DirectiveCase{"#FileLine", 7}, DirectiveCase{"#FILECHARS and more", 6},
                    DirectiveCase{"#FILECHA", 0}, DirectiveCase{"#FILE", 0},
                    DirectiveCase{"# FILETEXT", 0}, DirectiveCase{"#", 0},
                    DirectiveCase{"#anything else", 0}));

TEST_F(PracticeTextTest, ParseDirectives_lastDirectiveWins) {
    // The first directive gives 3 and the later one replaces it with 7; both lines are removed.
    EXPECT_EQ(loadPractice("#FILETEXT\nA\n#FILELINE\nB\n"), 7);
    EXPECT_EQ(lines(), (Lines{"A", "B"}));
}

TEST_F(PracticeTextTest, ParseDirectives_removesCommentControlAndSlashLines_keepsSpaceAndKana) {
    // The first byte decides for most lines: 0x01, tab, NUL and 0x7F are dropped, a space is kept.
    // Where char is signed, 0xB1 and 0x83 are negative, so a plain comparison with the space would
    // wrongly drop those lines. The literals are split after \x01 and \x7F because a hex escape
    // would take in the C or the DE that follows. The s suffix keeps the text after the NUL, where
    // a plain literal would end.
    EXPECT_EQ(loadPractice("\tTAB LED\n"
                           " SPACE LED\n"
                           "\xB1\xB2 KANA LED\n"
                           "\x83\x4B FULL-WIDTH LED\n"
                           ";COMMENT\n"
                           "//SLASHES\n"
                           "/ONE SLASH\n"
                           "\x01"
                           "CONTROL\n"
                           "\x7F"
                           "DELETE\n"
                           "\n"
                           "END ; NOT A COMMENT AT THE START\n"s +
                           "\0NUL LED\n"s),
              0);
    EXPECT_EQ(lines(), (Lines{" SPACE LED", "\xB1\xB2 KANA LED", "\x83\x4B FULL-WIDTH LED",
                              "/ONE SLASH", "END ; NOT A COMMENT AT THE START"}));
}

TEST_F(PracticeTextTest, ParseDirectives_removesConsecutiveLinesToBeRemoved) {
    // Lines to be removed stand next to each other, since a loop that steps on after an erase
    // would skip every second one. The directive among them must still set the mode.
    text.replaceAll({";a", ";b", "", "#FILELINE", "KEEP", ";c", "//d"});
    EXPECT_EQ(text.ParseDirectives(), 7);
    EXPECT_EQ(lines(), (Lines{"KEEP"}));
}

TEST_F(PracticeTextTest, LoadForView_keepsEveryLine_andResetsTheMode) {
    // Sets mode 6 first, so that the 0 below is a reset and not the starting value.
    loadPractice("#FILECHAR\nABC\n");
    ASSERT_EQ(text.FileMode(), 6);
    // The last line has no line break and must still be kept. #FILETEXT is ordinary text here and
    // does not give mode 3.
    dir.write("VIEW.TXT", ";comment\n\n#FILETEXT\nABC");
    EXPECT_EQ(text.LoadForView("VIEW.TXT", dir.folder()), 0);
    EXPECT_EQ(lines(), (Lines{";comment", "", "#FILETEXT", "ABC"}));
    EXPECT_EQ(text.FileMode(), 0);
}

TEST_F(PracticeTextTest, LoadPractice_withoutDirective_afterOneWithDirective_givesModeZero) {
    EXPECT_EQ(loadPractice("#FILELINE\nABC\n"), 7);
    EXPECT_EQ(loadPractice("ABC\n"), 0);
    EXPECT_EQ(text.FileMode(), 0);
}

TEST_F(PracticeTextTest, LoadForView_splitsOnLfCrLfAndLoneCr) {
    // After D, the lone CR ends that line and the CR LF behind it ends an empty one. Taking CR CR
    // LF as a single break would lose that empty line.
    dir.write("MIX.TVY", "A\r\nB\nC\rD\r\r\nE\n\nF");
    ASSERT_EQ(text.LoadForView("MIX.TVY", dir.folder()), 0);
    EXPECT_EQ(lines(), (Lines{"A", "B", "C", "D", "", "E", "", "F"}));
}

TEST_F(PracticeTextTest, LoadForView_keepsNulBytesAndBrokenShiftJis) {
    // The s suffix gives the string its full length, past the NUL.
    dir.write("ODD.TVY", "A\0B\nC\x83\nD\x81"s);
    ASSERT_EQ(text.LoadForView("ODD.TVY", dir.folder()), 0);
    EXPECT_EQ(lines(), (Lines{"A\0B"s, "C\x83", "D\x81"}));
    // 0x83 and 0x81 are Shift_JIS lead bytes with no second byte after them, so each becomes
    // U+FFFD in the UTF-8 view. The stored lines above keep the original bytes.
    EXPECT_EQ(text.viewLines(), (Lines{"A\0B"s, "C\xEF\xBF\xBD", "D\xEF\xBF\xBD"}));
}

TEST_F(PracticeTextTest, LoadForView_ofAnEmptyFile_givesNoLines) {
    // Old content makes sure that an empty file replaces the text and is not taken for a failed
    // load.
    text.replaceAll({"OLD"});
    dir.write("EMPTY.TVY", "");
    ASSERT_EQ(text.LoadForView("EMPTY.TVY", dir.folder()), 0);
    EXPECT_EQ(text.lineCount(), 0);
}

TEST_F(PracticeTextTest, LoadForView_loadsAOneMegabyteLine) {
    const std::string big(1 << 20, 'E');
    dir.write("BIG.TVY", "A\n" + big + "\nB\n");
    ASSERT_EQ(text.LoadForView("BIG.TVY", dir.folder()), 0);
    EXPECT_EQ(text.lineCount(), 3);
    EXPECT_EQ(text.line(1), big);
}

TEST_F(PracticeTextTest, aNameWithoutFolder_isLookedUpInDataDir_aNameWithFolderKeepsIt) {
    // The same file name exists in both folders with different content, so the line read tells
    // which file was opened.
    test::TempDir other;
    dir.write("Sample1.tvy", "IN DATADIR\n");
    const std::string elsewhere = other.write("Sample1.tvy", "ELSEWHERE\n");

    ASSERT_EQ(text.LoadForView("Sample1.tvy", dir.folder()), 0);
    EXPECT_EQ(text.path(), dir.folder() + "Sample1.tvy");
    EXPECT_EQ(text.line(0), "IN DATADIR");

    ASSERT_EQ(text.LoadForView(elsewhere, dir.folder()), 0);
    EXPECT_EQ(text.path(), elsewhere);
    EXPECT_EQ(text.line(0), "ELSEWHERE");
}

TEST_F(PracticeTextTest, namesKeepTheirCase) {
    // This needs a file system that tells upper from lower case, as is usual on Linux; elsewhere
    // the first load would find the file.
    dir.write("lower.tvy", "ABC\n");
    EXPECT_EQ(text.LoadForView("LOWER.TVY", dir.folder()), -1);
    EXPECT_EQ(text.LoadForView("lower.tvy", dir.folder()), 0);
}

// Starts from a successful load, so that each failure has content, a path and a mode to keep or
// lose.
class FailedLoad : public PracticeTextTest {
protected:
    void SetUp() override {
        ASSERT_EQ(loadPractice("#FILELINE\nKEEP ME\n"), 7);
        previous_path = text.path();
    }
    void expectPreviousContentKept() {
        EXPECT_EQ(lines(), (Lines{"KEEP ME"}));
        EXPECT_EQ(text.path(), previous_path);
        // The mode is the one thing not kept: it goes from 7 to 0 although the lines and the path
        // stay.
        EXPECT_EQ(text.FileMode(), 0);
        // Comparing the whole list also proves that the message is shown once and that the load in
        // SetUp showed none.
        EXPECT_EQ(messages.shown, (Lines{"データファイルがオープン出来ません！"}));
    }
    std::string previous_path;
};

// Each way a data file can fail to open: the previous text stays, the message is shown, and the
// reason is kept as data with the path, for the detail of the message.
struct FailureCase {
    const char* what;
    // Makes the file in `dir` and returns the name to load.
    std::string (*make)(const test::TempDir& dir);
    FileProblem::Reason reason;
    bool out_of_memory = false; // the load meets an allocation failure
};

class FailedLoadOf : public FailedLoad, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedLoadOf, keepsTheText_showsTheMessage_andKeepsTheReason) {
    // The file is made before allocations begin to fail, so only the load meets the failure.
    const std::string name = GetParam().make(dir);
    {
        // The optional lets one test body serve both kinds of case. It ends with this block, so
        // the checks below can allocate normally.
        std::optional<test::FailLargeAllocations> no_memory;
        if (GetParam().out_of_memory) no_memory.emplace(1 << 20);
        EXPECT_EQ(text.LoadPractice(name, dir.folder(), messages), -1);
    }
    expectPreviousContentKept();
    const auto problem = text.lastProblem();
    // ASSERT leaves the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->reason, GetParam().reason);
    // Without a name there is no path to compare, only the reason.
    if (!name.empty()) {
        EXPECT_EQ(problem->path, resolveInFolder(name, dir.folder()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedLoadOf,
    testing::Values(FailureCase{"missing", [](const test::TempDir&) { return "MISSING.TVY"s; },
                                FileProblem::Reason::Missing},
                    FailureCase{"empty name", [](const test::TempDir&) { return ""s; },
                                FileProblem::Reason::NoName},
                    FailureCase{"folder",
                                [](const test::TempDir& d) {
                                    std::filesystem::create_directory(d.path() / "SUB");
                                    return d.folder() + "SUB/";
                                },
                                FileProblem::Reason::Folder},
                    FailureCase{"fifo without a writer (no wait)",
                                [](const test::TempDir& d) {
                                    // Opening a FIFO for reading normally waits until a writer
                                    // comes. There is none here, so a load that waited would hang
                                    // the test instead of failing it.
                                    const std::string fifo = d.folder() + "PIPE.TVY";
                                    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                                    return fifo;
                                },
                                FileProblem::Reason::NotRegular},
                    FailureCase{"unreadable",
                                [](const test::TempDir& d) {
                                    // The file exists and is readable; the refusal comes from
                                    // refusingLocked, which recognises this name.
                                    d.write("LOCKED.TVY", "SECRET\n");
                                    return "LOCKED.TVY"s;
                                },
                                FileProblem::Reason::NoPermission},
                    FailureCase{"over the size limit",
                                [](const test::TempDir& d) {
                                    const auto path = d.write("HUGE.TVY", "E\n");
                                    // Growing the file by its size avoids writing that much data.
                                    // One byte over the limit checks the boundary itself.
                                    std::filesystem::resize_file(path,
                                                                 PracticeText::kMaxFileBytes + 1);
                                    return "HUGE.TVY"s;
                                },
                                FileProblem::Reason::TooLarge},
                    FailureCase{"no memory to hold it",
                                [](const test::TempDir& d) {
                                    // 4 << 20 bytes is four times the 1 << 20 given to the
                                    // allocation guard, so holding the file calls for a large
                                    // block.
                                    d.write("BIG.TVY", std::string(4 << 20, 'E'));
                                    return "BIG.TVY"s;
                                },
                                FileProblem::Reason::OutOfMemory, true}),
    [](const testing::TestParamInfo<FailureCase>& param_info) {
        // Test names may not contain blanks or brackets, which the descriptions do, so the index
        // is used.
        return std::to_string(param_info.index);
    });

TEST_F(PracticeTextTest, TrimBlankLines_removesEmptyLinesAtBothEnds_keepsInnerAndSpaceLines) {
    // The line with one space is not empty and therefore stops the trimming from the end: two
    // lines go at each end and four of the eight stay.
    text.replaceAll({"", "", ";***Start***", "", "ABC", " ", "", ""});
    EXPECT_EQ(text.TrimBlankLines(), 0);
    EXPECT_EQ(lines(), (Lines{";***Start***", "", "ABC", " "}));
}

TEST_F(PracticeTextTest, TrimBlankLines_ofOnlyEmptyLines_leavesNone) {
    // Trimming from both ends meets here with nothing left between, which must not run past the
    // start.
    text.replaceAll({"", "", ""});
    text.TrimBlankLines();
    EXPECT_EQ(text.lineCount(), 0);
}

// Only the lines are replaced, so a text derived from a file still knows its path and mode.
TEST_F(PracticeTextTest, replaceAll_keepsPathAndMode) {
    ASSERT_EQ(loadPractice("#FILEWORD\nWORD\n"), 5);
    const std::string path = text.path();
    text.replaceAll({"REPEAT"});
    EXPECT_EQ(lines(), (Lines{"REPEAT"}));
    EXPECT_EQ(text.path(), path);
    EXPECT_EQ(text.FileMode(), 5);
}

// A reader on another thread may hold an index from before the text was replaced by a shorter one,
// so an index past the end must give an empty line and not an error.
TEST_F(PracticeTextTest, line_outOfRange_isEmpty) {
    text.replaceAll({"A", "B"});
    EXPECT_EQ(text.line(2), "");
    EXPECT_EQ(text.line(-1), "");
    EXPECT_EQ(text.line(1000000), "");
}

// A line break ends a line and does not start one: no bytes give no line, a single LF gives one
// empty line, and a last line without a break still counts.
TEST(TextLinesFromFileBytes, endsWithoutAnExtraLine) {
    const auto split = [](std::string bytes) {
        return TextLines::fromFileBytes(std::move(bytes)).toStrings();
    };
    EXPECT_EQ(split(""), Lines{});
    EXPECT_EQ(split("\n"), Lines{""});
    EXPECT_EQ(split("A\r\n"), Lines{"A"});
    EXPECT_EQ(split("A\r"), Lines{"A"});
    EXPECT_EQ(split("A\n\n"), (Lines{"A", ""}));
    EXPECT_EQ(split("\r\r\n"), (Lines{"", ""}));
    EXPECT_EQ(split("AB\nC"), (Lines{"AB", "C"}));
}

TEST(TextLinesKeepIf, movesKeptLinesDownOverDroppedOnes) {
    // Dropped lines stand before and between the kept ones, so each kept line has to move: index 1
    // to 0, 2 to 1 and 4 to 2. The empty line checks that zero length does not upset the
    // positions.
    TextLines lines(Lines{"DROP", "KEEP1", "", "X", "KEEP2"});
    lines.keepIf([](std::string_view line) { return line.starts_with("KEEP") || line.empty(); });
    EXPECT_EQ(lines.toStrings(), (Lines{"KEEP1", "", "KEEP2"}));
}

} // namespace
} // namespace tavy
