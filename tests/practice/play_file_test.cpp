/*
 * Plays small data files through a fake practice and checks what is sent, shown and returned.
 * PlayFile returns 0 at the end of the file, 1 after a stop and -1 when the file cannot be opened.
 * Text is reduced to single bytes in capitals, and a semicolon opens a comment that swallows its
 * line end and may carry a message after a bar. A play that reaches the end adds a closing line
 * feed, so the expected texts have one more than the file itself yields.
 */
#include "practice/play_file.h"

#include "common/temp_dir_support.h"
#include "platform/cp932_codec.h"
#include "practice/data_path.h"
#include "practice/fake_practice_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavy {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

class PlayFileTest : public testing::Test {
protected:
    // Plays a file of these bytes and returns PlayFile's result.
    int play(std::string_view bytes) {
        // Kept in the fixture so that a test can compare the status text with the path after the
        // play.
        path = dir.write("PLAY.TVY", bytes);
        return PlayFile(practice, path);
    }

    test::TempDir dir;
    test::FakePractice practice;
    std::string path;
};

struct PlayCase {
    const char* name;
    // A std::string and not a C string, because one case has a NUL byte in the middle.
    std::string file;
    std::string sent;
};

// The fixture is already a googletest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlayFileBytes : public PlayFileTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlayFileBytes, sendsWhatTheFileSays) {
    EXPECT_EQ(play(GetParam().file), 0);
    EXPECT_EQ(practice.sent, GetParam().sent);
    EXPECT_TRUE(practice.messages.empty());
}

// A lead byte takes the next byte with it only if that is a valid trail byte. In 0x83 0x0A Z the
// line feed is not one, so 0x83 is dropped and the line feed and Z are sent. In 0x83 ; A the
// semicolon is sent as text for the same reason and opens no comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayFileBytes,
    testing::Values(PlayCase{"DirectiveLineIsPlayedAsText", "#FILETEXT\n", "#FILETEXT\n\n"},
                    PlayCase{"CommentSwallowsTheLineEnd", "ABC ;a note\nDEF\n", "ABC DEF\n\n"},
                    PlayCase{"SlashLinesArePlayed", "//AB\n", "//AB\n\n"},
                    PlayCase{"HashAndUnderscoreGoToSendChar", "A#B_C", "A#B_C\n"},
                    PlayCase{"LowerCaseIsSentInCapitals", "cq de ja1", "CQ DE JA1\n"},
                    PlayCase{"CrLfIsOneLineFeed", "A\r\nB\r\n", "A\nB\n\n"},
                    PlayCase{"ALoneCrStays", "A\rB", "A\rB\n"},
                    PlayCase{"EmptyLinesGiveLineFeeds", "\n\nA", "\n\nA\n"},
                    PlayCase{"AnEmptyFileGivesOneLineFeed", "", "\n"},
                    PlayCase{"ALoneLeadByteAtTheEndIsDropped", "AB\x83", "AB\n"},
                    PlayCase{"ALeadByteWithoutTrailIsDroppedAndTheNextByteSent", "\x83\x0AZ",
                             "\nZ\n"},
                    PlayCase{"ALeadByteBeforeASemicolonSendsTheSemicolon", "\x83;A", ";A\n"},
                    PlayCase{"DoubleByteWithoutSingleFormIsDropped",
                             "A\x8A\xBF"
                             "B",
                             "AB\n"},
                    PlayCase{"NulBytesGoToSendChar", "A\0B"s, "A\0B\n"s},
                    PlayCase{"HalfWidthKanaPassUnchanged", "\xB6\xDE", "\xB6\xDE\n"}),
    [](const testing::TestParamInfo<PlayCase>& param_info) { return param_info.param.name; });

TEST_F(PlayFileTest, fullWidthCharacters_areReducedToSingleBytes) {
    // Full-width C and Q, full-width ガ, ヰ and ヱ, a full-width space, full-width lower-case a.
    const auto file = encodeCp932("ＣＱ　ガヰヱａ");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(play(*file), 0);
    // ガ is expected as 0xB6 alone, with no dakuten byte after it. The literal is split because A
    // is a hex digit and would otherwise be read as part of the escape \x7E.
    EXPECT_EQ(practice.sent, "CQ \xB6\x60\x7E"
                             "A\n");
}

TEST_F(PlayFileTest, commentMessages_areShownEachOnItsOwnLine) {
    EXPECT_EQ(play(";|HELLO\n;|WORLD\nAB\n"), 0);
    // The bar is left out and the semicolon put in front, so ;|HELLO is shown as ;HELLO.
    EXPECT_EQ(practice.comments, (Lines{";HELLO", ";WORLD"}));
    EXPECT_EQ(practice.transcript, "«;HELLO»«;WORLD»AB\n\n");
}

TEST_F(PlayFileTest, commentMessages_areNotShownWithoutCmMode) {
    // The fake has this mode on by default. Switched off, it hides the message, but the comment is
    // still kept out of the text.
    practice.settings[SettingId::CM_Mode] = 0;
    EXPECT_EQ(play(";|HELLO\nAB\n"), 0);
    EXPECT_TRUE(practice.comments.empty());
    EXPECT_EQ(practice.sent, "AB\n\n");
}

TEST_F(PlayFileTest, aCommentWithoutBar_showsNothing_andTextBeforeTheBarIsNoPartOfTheMessage) {
    EXPECT_EQ(play(";plain\nA ;note|MSG|MORE\n"), 0);
    // The first bar opens the message; a later one is dropped and the message goes on, so MSG|MORE
    // becomes MSGMORE.
    EXPECT_EQ(practice.comments, (Lines{";MSGMORE"}));
    EXPECT_EQ(practice.sent, "A \n");
}

TEST_F(PlayFileTest, aCommentMessageIsCutAfter97Bytes) {
    const std::string long_message(120, 'x');
    EXPECT_EQ(play(";|" + long_message + "\n"), 0);
    // The limit counts the message without the semicolon: 97 of the 120 bytes remain, and 98 are
    // shown in all.
    EXPECT_EQ(practice.comments, (Lines{";" + std::string(kCommentMessageBytes, 'x')}));
}

// A comment is read as Shift-JIS characters: only a real '|' opens the message, and a message keeps
// its double-byte characters whole.
struct CommentCase {
    const char* name;
    std::string file;
    Lines comments;
};

class PlayFileComment : public PlayFileTest, public testing::WithParamInterface<CommentCase> {};

TEST_P(PlayFileComment, showsTheMessageAfterTheRealBarOnly) {
    EXPECT_EQ(play(GetParam().file), 0);
    EXPECT_EQ(practice.comments, GetParam().comments);
}

// A byte 0x7C counts as a bar only when it is not the second half of a character. In ;0x83 0x7C
// XYZ|MSG the first 0x7C belongs to ポ, so the message starts at the later bar. A lead byte does
// not swallow a space or a line end, so the bar after the space still opens a message.
INSTANTIATE_TEST_SUITE_P(
    ShiftJis, PlayFileComment,
    testing::Values(
        // "ポ" (0x83 0x7C) and "－" (0x81 0x7C) end in the bar's byte.
        CommentCase{"TrailByteBeforeTheBar", ";\x83\x7CXYZ|MSG\n", {";MSG"}},
        CommentCase{"TrailByteWithoutBar", ";\x83\x7CXYZ\n", {}},
        CommentCase{
            "TrailByteInTheMessage", ";|\x83\x7C\x81\x7C\x83\x8B\n", {";\x83\x7C\x81\x7C\x83\x8B"}},
        CommentCase{"LeadByteBeforeALineEnd", ";|A\x83\nB\n", {";A\x83"}},
        CommentCase{"LeadByteWithoutTrailByte", ";\x83 |MSG\n", {";MSG"}},
        CommentCase{"HalfWidthKanaAreSingleBytes", ";|\xB1\xB2\n", {";\xB1\xB2"}},
        // 96 bytes of message and a double-byte character: it would cross the 97-byte end.
        CommentCase{"CharacterCrossingTheEndIsDroppedWhole",
                    ";|" + std::string(96, 'x') + "\x83\x7C\n",
                    {";" + std::string(96, 'x')}}),
    [](const testing::TestParamInfo<CommentCase>& param_info) { return param_info.param.name; });

TEST_F(PlayFileTest, aCommentMessageOnTheLastLineWithoutLineEnd_isShown) {
    // The end of the file must close an open comment just as a line end does, or the message would
    // be lost.
    EXPECT_EQ(play("AB\n;|LAST"), 0);
    EXPECT_EQ(practice.comments, (Lines{";LAST"}));
}

TEST_F(PlayFileTest, setsTheStatusToTheShortenedPath) {
    EXPECT_EQ(play("A"), 0);
    ASSERT_EQ(practice.status.size(), 1u);
    EXPECT_EQ(practice.status[0].first, 0);
    EXPECT_EQ(practice.status[0].second, shortenPathForStatus(path));
}

TEST_F(PlayFileTest, aStop_endsThePlayWithOne) {
    practice.stop_after_chars = 2;
    EXPECT_EQ(play("ABCDEF\n"), 1);
    // After a stop not even the closing line feed is sent.
    EXPECT_EQ(practice.sent, "AB");
}

TEST_F(PlayFileTest, aLongRunOfSilentBytes_stillEndsAtAStop) {
    practice.stop_after_chars = 1000;
    // The file holds 1,048,576 NUL bytes, which make no sound and cost no units. The play must
    // therefore notice the stop from what SendChar returns or from the flag, not from time spent.
    EXPECT_EQ(play(std::string(1 << 20, '\0')), 1);
    EXPECT_EQ(practice.send_calls, 1000);
}

TEST_F(PlayFileTest, aMissingFile_showsThePathAndTheMessage) {
    const std::string missing = dir.folder() + "MISSING.TVY";
    EXPECT_EQ(PlayFile(practice, missing), -1);
    EXPECT_EQ(practice.messages, (Lines{missing + "ファイルが\nオープンできません"}));
    EXPECT_TRUE(practice.sent.empty());
    // The status is set only for a file that could be opened, so the failed path appears in the
    // message alone.
    EXPECT_TRUE(practice.status.empty());
}

TEST_F(PlayFileTest, aDirectory_cannotBeOpened) {
    // On POSIX systems opening a directory for reading can succeed and fail only at the first
    // read, so a check of the open alone may not be enough.
    EXPECT_EQ(PlayFile(practice, dir.folder()), -1);
    EXPECT_EQ(practice.messages.size(), 1u);
}

TEST(ShortenPathForStatus, dropsLeadingFoldersForAnEllipsis) {
    EXPECT_EQ(shortenPathForStatus("/home/u/DATA/SAMPLE1.TVY", 40), "/home/u/DATA/SAMPLE1.TVY");
    // Folders are dropped from the front until the rest fits. With share/ kept the result would
    // have 27 characters; without it there are 21, within the 24 allowed.
    EXPECT_EQ(shortenPathForStatus("/home/user/tavy/share/DATA/SAMPLE1.TVY", 24),
              "/.../DATA/SAMPLE1.TVY");
    // The file name is never cut, even when it alone is longer than the limit.
    EXPECT_EQ(shortenPathForStatus("/a/b/" + std::string(30, 'F'), 20),
              "/.../" + std::string(30, 'F'));
    // A relative path gets no slash before the ellipsis. The result has 15 characters; keeping
    // dir/ would make 19, over the limit of 16.
    EXPECT_EQ(shortenPathForStatus("relative/dir/SAMPLE1.TVY", 16), ".../SAMPLE1.TVY");
    // Characters, not bytes, count: eleven kana fit eleven places.
    EXPECT_EQ(shortenPathForStatus("/ﾃﾞｰﾀ/ｻﾝﾌﾟﾙ", 11), "/ﾃﾞｰﾀ/ｻﾝﾌﾟﾙ");
}

} // namespace
} // namespace tavy
