/*
 * Covers saveMemo, which encodes the lines in code page 932 and replaces the target through a new
 * file: create, write, sync, close, rename. The tests read the bytes back and list the folder
 * afterwards. FailingCalls sits between saveMemo and the system and breaks one chosen step; the
 * old file must then still be whole and the message must give the reason.
 */
#include "host/memo_file.h"

#include "common/temp_dir_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tavy {
namespace {

// Reads in binary mode, so that line ends and code page 932 bytes are compared just as they lie on
// disk.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Names in the folder, to see that no temporary file is left behind.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(SaveMemoQuestion, quotesThePath_thenBreaksTheLine) {
    EXPECT_EQ(saveMemoQuestion("/home/ham/練習.txt"),
              "\"/home/ham/練習.txt\" の\nファイルに練習画面を保存しますか？");
}

TEST(SaveMemo, writesEveryLineInCodePage932WithCrLf) {
    test::TempDir dir;
    const std::string path = (dir.path() / "memo.txt").string();
    // The empty string becomes a bare CR LF, and the last line is ended like the others.
    // Half-width ｱ takes one byte, B1, while full-width カ takes two, 83 4A.
    const MemoSaveResult result =
        saveMemo(path, {";***Start***", "CQ DE JA1ZLO ｱｲｳ ヰヱ", "", "カナ ;***Complete***"});
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.replaced, 0);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(bytesOf(path), ";***Start***\r\n"
                             "CQ DE JA1ZLO \xB1\xB2\xB3 \x83\x90\x83\x91\r\n"
                             "\r\n"
                             "\x83\x4A\x83\x69 ;***Complete***\r\n");
}

TEST(SaveMemo, writesQuestionMarksForWhatCodePage932CannotHold_andSaysHowMany) {
    test::TempDir dir;
    const std::string path = (dir.path() / "memo.txt").string();
    const MemoSaveResult result = saveMemo(path, {"A😀B", "한ｱ"});
    EXPECT_TRUE(result.saved);
    // The count is of characters, not bytes: 😀 takes four bytes in UTF-8 but gives one question
    // mark, and 한 gives the other.
    EXPECT_EQ(result.replaced, 2);
    EXPECT_EQ(bytesOf(path), "A?B\r\n?\xB1\r\n");
    // The save has succeeded, so here the message is a notice and not an error; callers must look
    // at `saved` to tell the two apart.
    EXPECT_EQ(result.message, "シフトJISで表せない文字 2 個を「?」に置き換えて保存しました。");
}

TEST(SaveMemo, replacesAnExistingFile_keepingItsPermissions) {
    test::TempDir dir;
    const auto path = dir.write("memo.txt", "old contents that are longer\r\n");
    // The rename puts a different file in the old one's place, so its permissions have to be
    // carried over.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_TRUE(saveMemo(path.string(), {"NEW"}).saved);
    EXPECT_EQ(bytesOf(path), "NEW\r\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"memo.txt"});
}

TEST(SaveMemo, throughALink_replacesTheLinkedFile_andKeepsTheLink) {
    test::TempDir dir;
    const auto real = dir.write("real.txt", "old\r\n");
    // A rename onto link.txt itself would put a plain file in place of the link and leave real.txt
    // with its old contents, so the link has to be followed first.
    std::filesystem::create_symlink(real, dir.path() / "link.txt");
    ASSERT_TRUE(saveMemo((dir.path() / "link.txt").string(), {"NEW"}).saved);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(bytesOf(real), "NEW\r\n");
}

// Real system calls, except the one step that fails as a full disk or a read-only folder would.
class FailingCalls final : public FileCalls {
public:
    enum Step { Create, Write, Sync, Close, Rename };
    explicit FailingCalls(Step step) : m_step(step) {}

    int createNew(const std::string& path, mode_t mode) override {
        if (m_step == Create) return failWith(EACCES);
        return FileCalls::createNew(path, mode);
    }
    ssize_t write(int fd, const char* bytes, std::size_t count) override {
        // A first short write, then the disk is full.
        if (m_step == Write)
            return m_wrote++ == 0 ? FileCalls::write(fd, bytes, 2) : failWith(ENOSPC);
        return FileCalls::write(fd, bytes, count);
    }
    int fsync(int fd) override {
        if (m_step == Sync) return failWith(EIO);
        return FileCalls::fsync(fd);
    }
    int close(int fd) override {
        // The descriptor is really closed even when this step is to fail, so the test leaks none.
        // failWith comes afterwards, so that its errno is the one saveMemo sees.
        const int result = FileCalls::close(fd);
        if (m_step == Close) return failWith(EIO);
        return result;
    }
    int rename(const std::string& from, const std::string& to) override {
        if (m_step == Rename) return failWith(EXDEV);
        return FileCalls::rename(from, to);
    }

private:
    // Fails as a system call does, with -1 as the result and the reason in errno.
    static int failWith(int error) {
        errno = error;
        return -1;
    }
    Step m_step;
    // Counts calls only when Write is the failing step. The first takes 2 bytes, so saveMemo must
    // call again for the rest before it meets ENOSPC.
    int m_wrote = 0;
};

// Pairs a step with the errno that FailingCalls sets for it; the two must agree, since the
// expected message is built from `error`.
struct FailureCase {
    FailingCalls::Step step;
    int error;
};

class SaveMemoFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SaveMemoFailure, showsTheReason_andLeavesTheOldFileIntact) {
    test::TempDir dir;
    const auto path = dir.write("memo.txt", "old memo\r\n");
    FailingCalls calls(GetParam().step);
    const MemoSaveResult result = saveMemo(path.string(), {"NEW LINE", "SECOND"}, calls);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.message, "練習画面を保存できませんでした。\n" + path.string() + "\n" +
                                  std::strerror(GetParam().error));
    EXPECT_EQ(bytesOf(path), "old memo\r\n");
    // Whichever step failed, a new file created before it must be gone again.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"memo.txt"});
}

INSTANTIATE_TEST_SUITE_P(Steps, SaveMemoFailure,
                         testing::Values(FailureCase{FailingCalls::Create, EACCES},
                                         FailureCase{FailingCalls::Write, ENOSPC},
                                         FailureCase{FailingCalls::Sync, EIO},
                                         FailureCase{FailingCalls::Close, EIO},
                                         FailureCase{FailingCalls::Rename, EXDEV}));

TEST(SaveMemo, intoAMissingFolder_failsWithTheSystemsReason) {
    test::TempDir dir;
    // Nothing is faked here: the folder "none" does not exist, so ENOENT comes from the system
    // itself.
    const std::string path = (dir.path() / "none" / "memo.txt").string();
    const MemoSaveResult result = saveMemo(path, {"X"});
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.message,
              "練習画面を保存できませんでした。\n" + path + "\n" + std::strerror(ENOENT));
}

} // namespace
} // namespace tavy
