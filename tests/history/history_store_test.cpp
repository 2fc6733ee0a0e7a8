// The history file: what a practice leaves in it, the migration of an older file, a newer file
// left alone, and a write that fails between its statements leaving nothing behind.

#include "common/temp_dir_support.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "history/history_support.h"

#include <QSqlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavy {
namespace {

using test::HistoryFile;
using test::practiceOn;

// GoogleTest builds a new fixture object per test, so the history file of one test is not carried
// into the next through m_dir. The tests write through HistoryStore and read back through
// HistoryFile, a separate connection, so they check what reached the file and not what the store
// remembers.
class HistoryStoreTest : public ::testing::Test {
protected:
    // The application object has to exist before a store or a HistoryFile opens an SQL driver.
    void SetUp() override { test::ensureCoreApplication(); }
    QString path() const { return QString::fromStdString((m_dir.path() / "h.sqlite").string()); }

    test::TempDir m_dir;
};

// The fixed offset of nine hours keeps the expected values the same whatever time zone the test
// machine is set to.
const QDateTime kEvening(QDate(2026, 12, 15), QTime(23, 30), QTimeZone(9 * 3600));

TEST_F(HistoryStoreTest, append_keepsThePracticeWithItsAlignment_andLeavesWhatWasNotMeasuredEmpty) {
    // One column of each kind. An insertion has no sent side and a deletion no copied side, so
    // both forms of an empty field pass through the store. "[BT]" shows that one column may hold a
    // sign several characters long.
    PracticeRecord record = practiceOn(kEvening, {{"ﾎ", "ﾎ", CharResultKind::Match},
                                                  {"[BT]", "=", CharResultKind::Substitution},
                                                  {{}, "E", CharResultKind::Insertion},
                                                  {"5", {}, CharResultKind::Deletion}});
    record.achieved_cpm = 42.5;
    {
        // The inner scope closes the store before the file is read, so the checks below see a
        // finished file.
        HistoryStore store(path());
        ASSERT_EQ(store.append(record), std::nullopt);
    }
    HistoryFile file(path());
    // The day is the user's own date, not UTC's (14:30 UTC).
    EXPECT_EQ(file.scalar("SELECT day FROM practice"), "2026-12-15");
    EXPECT_EQ(file.scalar("SELECT started_utc_ms FROM practice"),
              QString::number(kEvening.toMSecsSinceEpoch()));
    // The five numbers are joined without separators: one of each kind gives 1, 1, 1, 1, then the
    // four results, hence "11114".
    EXPECT_EQ(file.scalar("SELECT matches || substitutions || insertions || deletions ||"
                          " result_count FROM practice"),
              "11114");
    EXPECT_EQ(file.scalar("SELECT achieved_cpm FROM practice"), "42.5");
    EXPECT_EQ(file.scalar("SELECT effective_speed_cpm IS NULL AND dot_ms IS NULL AND"
                          " spacing_spread_units IS NULL FROM practice"),
              "1");
    EXPECT_EQ(file.scalar("SELECT json_extract(settings, '$.RndCount') FROM practice"), "5");
    // The inner SELECT sorts by position before the rows are joined. ifnull is needed because ||
    // with a NULL operand gives NULL, and group_concat would then drop the row. The digit is the
    // stored kind: 0 match, 1 substitution, 2 insertion, 3 deletion, so the inserted E reads
    // "->E2".
    EXPECT_EQ(file.scalar("SELECT group_concat(ifnull(sent, '-') || '>' || ifnull(copied, '-') ||"
                          " kind, ' ') FROM (SELECT * FROM char_result ORDER BY position)"),
              "ﾎ>ﾎ0 [BT]>=1 ->E2 5>-3");
}

TEST_F(HistoryStoreTest, append_keepsTheSendingTiming) {
    PracticeRecord record = practiceOn(kEvening, test::mixedResults(4));
    record.mode = 8;
    // Six different values, so two figures swapped on the way to their columns would show in the
    // joined text. Whole numbers come back with a decimal, 60 as "60.0", because they are stored
    // as reals.
    record.timing = SendingTiming{60, 3.2, 52, 2.8, 7.5, 0.4};
    HistoryStore store(path());
    ASSERT_EQ(store.append(record), std::nullopt);
    HistoryFile file(path());
    EXPECT_EQ(
        file.scalar("SELECT dot_ms || '/' || dash_dot_ratio || '/' || weight_percent || '/' ||"
                    " letter_gap_units || '/' || word_gap_units || '/' ||"
                    " spacing_spread_units FROM practice"),
        "60.0/3.2/52.0/2.8/7.5/0.4");
}

// The file the first version of the history wrote: practices and characters, no keying figures.
void writeFirstVersionFile(const QString& path) {
    // The tables are built with plain SQL, not through HistoryStore, which would create the
    // current schema. The practice has id 7 and two characters, a match and a substitution,
    // agreeing with its own counts. user_version is set to 1 at the end and marks the file as one
    // to migrate.
    HistoryFile file(path);
    for (const char* sql : {
             "CREATE TABLE practice (id INTEGER PRIMARY KEY, started_utc_ms INTEGER NOT NULL,"
             " started_local TEXT NOT NULL, day TEXT NOT NULL, mode INTEGER NOT NULL,"
             " char_speed_cpm INTEGER NOT NULL, effective_speed_cpm INTEGER, achieved_cpm REAL,"
             " duration_ms INTEGER NOT NULL, settings TEXT NOT NULL, sent TEXT NOT NULL,"
             " copy TEXT NOT NULL, result_count INTEGER NOT NULL, matches INTEGER NOT NULL,"
             " substitutions INTEGER NOT NULL, insertions INTEGER NOT NULL,"
             " deletions INTEGER NOT NULL)",
             "CREATE INDEX practice_day ON practice(day)",
             "CREATE TABLE char_result (practice_id INTEGER NOT NULL REFERENCES practice(id)"
             " ON DELETE CASCADE, position INTEGER NOT NULL, sent TEXT, copied TEXT,"
             " kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 3),"
             " PRIMARY KEY (practice_id, position)) WITHOUT ROWID",
             "CREATE INDEX char_result_pair ON char_result(sent, copied, kind)",
             "INSERT INTO practice VALUES (7, 1765000000000, '2025-12-06T14:46:40+09:00',"
             " '2025-12-06', 0, 80, NULL, NULL, 30000, '{}', 'AB', 'AC', 2, 1, 1, 0, 0)",
             "INSERT INTO char_result VALUES (7, 0, 'A', 'A', 0), (7, 1, 'B', 'C', 1)",
             "PRAGMA user_version = 1",
         })
        file.exec(QString::fromUtf8(sql));
}

TEST_F(HistoryStoreTest, opening_migratesAFirstVersionFile_keepingItsPractices) {
    writeFirstVersionFile(path());
    {
        HistoryStore store(path());
        // The migration runs while the store is being constructed, so the version is already
        // current before anything is appended.
        EXPECT_EQ(historySchemaVersion(store.database()), kHistorySchemaVersion);
        PracticeRecord record = practiceOn(kEvening, test::mixedResults(2));
        record.timing = SendingTiming{50, 3, 50, 3, 7, 0};
        ASSERT_EQ(store.append(record), std::nullopt);
    }
    HistoryFile file(path());
    // The old practice keeps id 7 and has no dot length, shown as "-". The new row gets 8, because
    // SQLite gives an INTEGER PRIMARY KEY one more than the largest in use.
    EXPECT_EQ(file.scalar("SELECT group_concat(id || ':' || sent || ':' || ifnull(dot_ms, '-'))"
                          " FROM practice"),
              "7:AB:-,8:AB:50.0");
    EXPECT_EQ(file.scalar("SELECT count(*) FROM char_result WHERE practice_id = 7"), "2");
    // The tallies count the old practice's characters with the new one's (a match of A and a
    // substitution of B each).
    EXPECT_EQ(file.scalar("SELECT group_concat(sent || '>' || copied || kind || 'x' || count, ' ')"
                          " FROM (SELECT * FROM char_tally ORDER BY sent, copied, kind)"),
              "A>A0x2 B>C1x1 B>E1x1");
    EXPECT_EQ(file.scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(HistoryStoreTest, opening_refusesAFileOfANewerVersion_andLeavesItAsItWas) {
    {
        HistoryFile file(path());
        file.exec("CREATE TABLE future (x)");
        // One above the current version is the smallest number that counts as newer, so this tests
        // the boundary itself.
        file.exec(QStringLiteral("PRAGMA user_version = %1").arg(kHistorySchemaVersion + 1));
    }
    try {
        HistoryStore store(path());
        FAIL() << "a newer file was opened";
    } catch (const HistoryError& error) {
        EXPECT_TRUE(error.message().startsWith("練習の記録を開けませんでした。")) << error.what();
        EXPECT_TRUE(error.message().contains(path()));
        EXPECT_TRUE(error.message().contains("新しい版")) << error.what();
    }
    HistoryFile file(path());
    EXPECT_EQ(file.scalar("PRAGMA user_version"), QString::number(kHistorySchemaVersion + 1));
    // sqlite_master lists the tables and indexes of the file. Finding just "future" shows that the
    // refused opening created nothing before it gave up.
    EXPECT_EQ(file.scalar("SELECT group_concat(name) FROM sqlite_master"), "future");
}

TEST_F(HistoryStoreTest, opening_saysWhyWhenTheFolderCannotBeMade) {
    // A plain file stands where the folder would have to be, so the folder cannot be created,
    // whatever the user's permissions.
    const QString blocked = QString::fromStdString(m_dir.write("TESSIL", "a file").string());
    try {
        HistoryStore store(blocked + "/TAVY-history.sqlite");
        FAIL() << "opened under a file";
    } catch (const HistoryError& error) {
        EXPECT_TRUE(error.message().contains(blocked)) << error.what();
    }
}

TEST_F(HistoryStoreTest, aWriteFailingBetweenItsStatements_leavesNoPartOfThePractice) {
    HistoryStore store(path());
    ASSERT_EQ(store.append(practiceOn(kEvening, test::mixedResults(3))), std::nullopt);
    {
        // The fourth character of the next practice cannot be written.
        HistoryFile file(path());
        // Positions count from 0, so 3 is the fourth character; the practice already stored has
        // three and ends at 2. ABORT undoes just the failing INSERT, so the practice row and the
        // three characters before it disappear only if the store rolls back its whole transaction.
        file.exec("CREATE TRIGGER fail_fourth BEFORE INSERT ON char_result"
                  " WHEN NEW.position = 3 BEGIN SELECT RAISE(ABORT, 'simulated failure'); END");
    }
    const auto problem = store.append(practiceOn(kEvening.addDays(1), test::mixedResults(6)));
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains("simulated failure")) << problem->toStdString();

    HistoryFile file(path());
    // One practice of three characters is left: the earlier one, untouched by the rollback.
    EXPECT_EQ(file.scalar("SELECT count(*) || '/' || sum(result_count) FROM practice"), "1/3");
    EXPECT_EQ(file.scalar("SELECT count(*) FROM char_result"), "3");
    // The store goes on writing once the fault is gone.
    file.exec("DROP TRIGGER fail_fourth");
    // The same practice is accepted now, and its six characters bring the three to nine.
    EXPECT_EQ(store.append(practiceOn(kEvening.addDays(1), test::mixedResults(6))), std::nullopt);
    EXPECT_EQ(file.scalar("SELECT count(*) FROM char_result"), "9");
}

TEST_F(HistoryStoreTest, defaultPath_liesInTheUsersDataFolder) {
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore below depends on that difference. The check in between is an EXPECT,
    // which does not leave the test on failure, so the variable is restored either way.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray("/home/user/data"));
    EXPECT_EQ(HistoryStore::defaultPath(), "/home/user/data/TESSIL/TAVY-history.sqlite");
    if (before.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
}

} // namespace
} // namespace tavy
