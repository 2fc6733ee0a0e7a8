// The history file shared by programs: two writing at once, and one killed while it writes.

#include "common/temp_dir_support.h"
#include "history/history_store.h"
#include "history/history_support.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavy {
namespace {

class HistoryProcessTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureCoreApplication(); }
    QString path() const { return QString::fromStdString((m_dir.path() / "h.sqlite").string()); }

    std::unique_ptr<QProcess> startWriter(int count, int results) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(TAVY_TEST_BIN_DIR "/history_test_writer"),
                       {path(), QString::number(count), QString::number(results)});
        EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
        return process;
    }

    // Every practice in the file has all its characters, no character is left without one, and the
    // tallies count exactly the characters there are.
    void expectWhole(test::HistoryFile& file) {
        EXPECT_EQ(file.scalar("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(file.scalar("SELECT count(*) FROM practice p WHERE result_count <>"
                              " (SELECT count(*) FROM char_result c WHERE c.practice_id = p.id)"),
                  "0");
        EXPECT_EQ(file.scalar("SELECT count(*) FROM char_result WHERE practice_id NOT IN"
                              " (SELECT id FROM practice)"),
                  "0");
        EXPECT_EQ(file.scalar("SELECT (SELECT ifnull(sum(count), 0) FROM char_tally) ="
                              " (SELECT count(*) FROM char_result)"),
                  "1");
    }

    test::TempDir m_dir;
};

TEST_F(HistoryProcessTest, twoProgramsWritingAtOnce_loseNoPractice) {
    // Both open the new file at once: one creates the layout, the other waits for it.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 2; ++i)
        writers.push_back(startWriter(60, 40));
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(60000));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
    test::HistoryFile file(path());
    EXPECT_EQ(file.scalar("SELECT count(*) FROM practice"), "120");
    EXPECT_EQ(file.scalar("SELECT count(*) FROM char_result"), "4800");
    expectWhole(file);
}

TEST_F(HistoryProcessTest, aProgramKilledWhileWriting_leavesEveryPracticeWholeOrAbsent) {
    // Long practices, so the kill falls inside a transaction most of the time; three kills at
    // different moments.
    for (int delay_ms : {30, 90, 200}) {
        auto writer = startWriter(100000, 2000);
        ASSERT_TRUE(writer->waitForReadyRead(30000));
        QThread::msleep(static_cast<unsigned long>(delay_ms));
        writer->kill();
        ASSERT_TRUE(writer->waitForFinished(10000));
        EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);
    }
    {
        test::HistoryFile file(path());
        expectWhole(file);
        EXPECT_NE(file.scalar("SELECT count(*) FROM practice"), "0");
    }
    // The file takes further practices.
    HistoryStore store(path());
    EXPECT_EQ(store.append(test::practiceOn(QDateTime::currentDateTime(), test::mixedResults(8))),
              std::nullopt);
}

} // namespace
} // namespace tavy
