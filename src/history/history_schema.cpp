#include "history/history_schema.h"

#include "history/sql_transaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <array>

namespace tavy {
namespace {

// Each step takes the file from the version before it to its own. Steps are never edited once
// shipped: a change of layout is a new step.
const std::array<QStringList, kHistorySchemaVersion> kSteps = {
    // 1: one row a practice, with its counts kept beside the rows of its alignment so the figures
    // per day need not read every character; `result_count` says how many rows belong to it.
    QStringList{
        QStringLiteral("CREATE TABLE practice ("
                       " id INTEGER PRIMARY KEY,"
                       " started_utc_ms INTEGER NOT NULL,"
                       " started_local TEXT NOT NULL,"
                       " day TEXT NOT NULL,"
                       " mode INTEGER NOT NULL,"
                       " char_speed_cpm INTEGER NOT NULL,"
                       " effective_speed_cpm INTEGER,"
                       " achieved_cpm REAL,"
                       " duration_ms INTEGER NOT NULL,"
                       " settings TEXT NOT NULL,"
                       " sent TEXT NOT NULL,"
                       " copy TEXT NOT NULL,"
                       " result_count INTEGER NOT NULL,"
                       " matches INTEGER NOT NULL,"
                       " substitutions INTEGER NOT NULL,"
                       " insertions INTEGER NOT NULL,"
                       " deletions INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX practice_day ON practice(day)"),
        QStringLiteral("CREATE TABLE char_result ("
                       " practice_id INTEGER NOT NULL REFERENCES practice(id) ON DELETE CASCADE,"
                       " position INTEGER NOT NULL,"
                       " sent TEXT,"
                       " copied TEXT,"
                       " kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 3),"
                       " PRIMARY KEY (practice_id, position)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX char_result_pair ON char_result(sent, copied, kind)"),
    },
    // 2: how the user keyed in send practice; empty for receive practice.
    QStringList{
        QStringLiteral("ALTER TABLE practice ADD COLUMN dot_ms REAL"),
        QStringLiteral("ALTER TABLE practice ADD COLUMN dash_dot_ratio REAL"),
        QStringLiteral("ALTER TABLE practice ADD COLUMN weight_percent REAL"),
        QStringLiteral("ALTER TABLE practice ADD COLUMN letter_gap_units REAL"),
        QStringLiteral("ALTER TABLE practice ADD COLUMN word_gap_units REAL"),
        QStringLiteral("ALTER TABLE practice ADD COLUMN spacing_spread_units REAL"),
    },
    // 3: how often each character was copied as each other (or as nothing, '' in either column),
    // counted as practices are written; ten years of practice are a million characters, their
    // tally a few thousand rows.
    QStringList{
        QStringLiteral("CREATE TABLE char_tally ("
                       " sent TEXT NOT NULL,"
                       " copied TEXT NOT NULL,"
                       " kind INTEGER NOT NULL,"
                       " count INTEGER NOT NULL,"
                       " PRIMARY KEY (sent, copied, kind)) WITHOUT ROWID"),
        QStringLiteral("INSERT INTO char_tally"
                       " SELECT ifnull(sent, ''), ifnull(copied, ''), kind, count(*)"
                       " FROM char_result GROUP BY 1, 2, 3"),
    },
};

QString versionTooNew(int version) {
    return QStringLiteral("新しい版のプログラムが書いた記録です（形式 %1、この版は %2 まで）。")
        .arg(version)
        .arg(kHistorySchemaVersion);
}

} // namespace

int historySchemaVersion(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) return -1;
    return query.value(0).toInt();
}

std::optional<QString> migrateHistory(QSqlDatabase& db) {
    for (;;) {
        const int seen = historySchemaVersion(db);
        if (seen < 0) return db.lastError().text();
        if (seen > kHistorySchemaVersion) return versionTooNew(seen);
        if (seen == kHistorySchemaVersion) return std::nullopt;

        SqlTransaction transaction(db);
        if (auto problem = transaction.begin()) return problem;
        // Another program may have taken the same step while this one waited for the lock.
        const int version = historySchemaVersion(db);
        if (version < 0) return db.lastError().text();
        if (version != seen) continue;
        QSqlQuery query(db);
        for (const QString& statement : kSteps[static_cast<std::size_t>(version)]) {
            if (!query.exec(statement)) return query.lastError().text();
        }
        if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1)))
            return query.lastError().text();
        if (auto problem = transaction.commit()) return problem;
    }
}

} // namespace tavy
