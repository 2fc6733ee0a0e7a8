// The writer thread: records written in order without the caller waiting, a file that cannot be
// written reported and the record kept until it can, and what waits written at close.

#include "common/temp_dir_support.h"
#include "history/history_support.h"
#include "history/history_writer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace tavy {
namespace {

// A writer in a test body is destroyed before the fixture's members, so the sink may be called
// right up to the writer's closing.
class HistoryWriterTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureCoreApplication(); }
    QString path() const {
        // The folder "d" is not made here: the history has to create it, and a test can block it
        // by putting a file of that name there.
        return QString::fromStdString((m_dir.path() / "d" / "h.sqlite").string());
    }

    // The message may arrive on the writer's thread while the test reads the list, so both sides
    // take m_mutex.
    HistoryWriter::ProblemSink sink() {
        return [this](const QString& message) {
            std::lock_guard lock(m_mutex);
            m_problems << message;
        };
    }
    QStringList problems() {
        std::lock_guard lock(m_mutex);
        return m_problems;
    }

    test::TempDir m_dir;
    std::mutex m_mutex;
    QStringList m_problems;
};

// The speed carries the record's number: numbered(3) has 53, and a query recovers the order by
// subtracting 50.
PracticeRecord numbered(int i) {
    return test::practiceOn(QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addDays(i),
                            test::mixedResults(3), 50 + i);
}

TEST_F(HistoryWriterTest, writesEveryRecordInTheOrderItCame) {
    HistoryWriter writer(path(), sink());
    for (int i = 0; i < 20; ++i)
        writer.append(numbered(i));
    // append only queues the record, so the file may be read only after flush reports that
    // everything is written.
    ASSERT_TRUE(writer.flush());
    test::HistoryFile file(path());
    EXPECT_EQ(file.scalar("SELECT group_concat(char_speed_cpm - 50, ',') FROM"
                          " (SELECT char_speed_cpm FROM practice ORDER BY id)"),
              "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19");
    EXPECT_TRUE(problems().isEmpty());
}

TEST_F(HistoryWriterTest, closing_writesWhatIsStillWaiting) {
    {
        // No flush here: leaving the scope must write whatever is still queued.
        HistoryWriter writer(path(), sink());
        for (int i = 0; i < 5; ++i)
            writer.append(numbered(i));
    }
    test::HistoryFile file(path());
    EXPECT_EQ(file.scalar("SELECT count(*) FROM practice"), "5");
}

TEST_F(HistoryWriterTest, aFileThatCannotBeWritten_isReported_andTheRecordWrittenOnceItCan) {
    // A file where the folder should be: nothing can be opened until it goes.
    const auto blocker = m_dir.write("d", "in the way");
    HistoryWriter writer(path(), sink());
    writer.append(numbered(0));
    // flush returns false instead of waiting for the file to become writable, and the failed
    // record stays queued.
    EXPECT_FALSE(writer.flush());
    ASSERT_EQ(problems().size(), 1);
    EXPECT_TRUE(problems()[0].startsWith("練習の記録を保存できませんでした。"))
        << problems()[0].toStdString();

    std::filesystem::remove(blocker);
    writer.append(numbered(1));
    ASSERT_TRUE(writer.flush());
    test::HistoryFile file(path());
    // Both records arrive, the older first, without the first being appended again.
    EXPECT_EQ(file.scalar("SELECT group_concat(char_speed_cpm) FROM practice"), "50,51");
    EXPECT_EQ(problems().size(), 1);
}

TEST_F(HistoryWriterTest, closing_countsWhatCouldNotBeWritten) {
    m_dir.write("d", "in the way");
    {
        HistoryWriter writer(path(), sink());
        writer.append(numbered(0));
        // This attempt fails and keeps the first record. The second is added afterwards, so the
        // count at closing must cover both, the tried and the newly queued.
        writer.flush();
        writer.append(numbered(1));
    }
    ASSERT_FALSE(problems().isEmpty());
    // Earlier failures may have been reported too, so just the last message is compared.
    EXPECT_EQ(problems().back(), "保存できなかった練習の記録が 2 件あります。");
}

} // namespace
} // namespace tavy
