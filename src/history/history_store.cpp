#include "history/history_store.h"

#include "history/history_schema.h"
#include "history/sql_transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <array>
#include <atomic>
#include <map>
#include <tuple>

namespace tavy {
namespace {

// Qt registers connections by name, and adding a name again replaces the earlier connection. The
// atomic counter gives each store in the process its own name, even when stores are made on
// different threads.
QString connectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("tavy-history-%1").arg(next.fetch_add(1));
}

QString openProblem(const QString& path, const QString& reason) {
    return QStringLiteral("練習の記録を開けませんでした。\n%1: %2").arg(path, reason);
}

// A missing value becomes a typed null, which is stored as NULL. The averages then skip it, where
// a 0 would pull them down.
QVariant nullable(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// Empty text is stored as NULL, so an insertion has no `sent` and a deletion no `copied` in
// `char_result`.
QVariant nullableText(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// SQLite's "busy": another connection holds the lock this one needs.
bool isBusy(const QSqlError& error) {
    return error.nativeErrorCode() == QLatin1String("5");
}

// WAL keeps a reader (the statistics window) from blocking the writer; FULL makes each committed
// practice survive a power cut, not only a crash; the cascade keeps no characters of a practice
// that is gone.
//
// Two programs opening a new file at once both read it, then both want its write lock to turn the
// journal to WAL: SQLite breaks that deadlock by answering one of them "busy" at once, without the
// busy timeout. That one tries again (the other has then made the switch) until the timeout.
std::optional<QString> setUpConnection(QSqlDatabase& db) {
    constexpr int kRetryMs = 20;
    QSqlQuery query(db);
    QElapsedTimer waited;
    waited.start();
    for (const char* pragma :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", "PRAGMA foreign_keys = ON"}) {
        while (!query.exec(QString::fromLatin1(pragma))) {
            // An error other than busy ends the attempt at once, since waiting would not cure it.
            if (!isBusy(query.lastError()) || waited.elapsed() >= HistoryStore::kBusyTimeoutMs)
                return query.lastError().text();
            QThread::msleep(kRetryMs);
        }
    }
    return std::nullopt;
}

} // namespace

// The base class holds the message as UTF-8 for `what()`; the QString is kept beside it for
// display without converting back.
HistoryError::HistoryError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString HistoryStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/TESSIL/TAVY-history.sqlite");
}

HistoryStore::HistoryStore(const QString& path) : m_path(path), m_connection(connectionName()) {
    const QString folder = QFileInfo(path).absolutePath();
    // Nothing is registered with Qt yet, so this throw has nothing to undo.
    if (!QDir().mkpath(folder))
        throw HistoryError(openProblem(path, QStringLiteral("フォルダを作れません")));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    // Must be set before `open()`, because connection options take effect when the connection is
    // opened.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    std::optional<QString> problem;
    if (!m_db.open()) {
        problem = m_db.lastError().text();
    } else {
        problem = setUpConnection(m_db);
        if (!problem) problem = migrateHistory(m_db);
    }
    // The destructor does not run when a constructor throws, so the connection is taken down here
    // in the same way.
    if (problem) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw HistoryError(openProblem(path, *problem));
    }
}

HistoryStore::~HistoryStore() {
    m_db.close();
    // Drops the member's handle before the name is removed; Qt warns that a connection is still in
    // use if a QSqlDatabase copy of it is alive at `removeDatabase`.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

std::optional<QString> HistoryStore::append(const PracticeRecord& record) {
    // Indexed by the numeric value of the kind, which must stay within 0 to 3. The order has to
    // match the columns bound below: matches, substitutions, insertions, deletions.
    std::array<int, 4> counts{};
    for (const CharResult& result : record.results)
        ++counts[static_cast<std::size_t>(result.kind)];

    SqlTransaction transaction(m_db);
    // Every later error return leaves before `commit()`, so the practice row, its characters and
    // the tallies are committed together or not at all.
    if (auto problem = transaction.begin()) return problem;

    QSqlQuery practice(m_db);
    practice.prepare(QStringLiteral(
        "INSERT INTO practice (started_utc_ms, started_local, day, mode, char_speed_cpm,"
        " effective_speed_cpm, achieved_cpm, duration_ms, settings, sent, copy, result_count,"
        " matches, substitutions, insertions, deletions, dot_ms, dash_dot_ratio, weight_percent,"
        " letter_gap_units, word_gap_units, spacing_spread_units)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The start is stored in three forms: UTC milliseconds to sort by, the text the CSV export
    // shows, and the date the statistics group by. The values from here on are bound by position
    // and must follow the column list above.
    practice.addBindValue(record.started.toMSecsSinceEpoch());
    practice.addBindValue(record.started.toString(Qt::ISODate));
    practice.addBindValue(record.started.date().toString(Qt::ISODate));
    practice.addBindValue(record.mode);
    practice.addBindValue(record.char_speed_cpm);
    practice.addBindValue(record.effective_speed_cpm ? QVariant(*record.effective_speed_cpm)
                                                     : QVariant(QMetaType(QMetaType::Int)));
    practice.addBindValue(nullable(record.achieved_cpm));
    practice.addBindValue(static_cast<qint64>(record.duration_ms));
    practice.addBindValue(
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(record.settings))
                              .toJson(QJsonDocument::Compact)));
    practice.addBindValue(record.sent);
    practice.addBindValue(record.copy);
    practice.addBindValue(static_cast<qint64>(record.results.size()));
    for (int count : counts)
        practice.addBindValue(count);
    const auto& timing = record.timing;
    // Without timing all six keying columns become NULL.
    practice.addBindValue(nullable(timing ? std::optional(timing->dot_ms) : std::nullopt));
    practice.addBindValue(nullable(timing ? std::optional(timing->dash_dot_ratio) : std::nullopt));
    practice.addBindValue(nullable(timing ? std::optional(timing->weight_percent) : std::nullopt));
    practice.addBindValue(
        nullable(timing ? std::optional(timing->letter_gap_units) : std::nullopt));
    practice.addBindValue(nullable(timing ? std::optional(timing->word_gap_units) : std::nullopt));
    practice.addBindValue(
        nullable(timing ? std::optional(timing->spacing_spread_units) : std::nullopt));
    if (!practice.exec()) return practice.lastError().text();
    // The characters refer to their practice by this key, so the practice row has to be inserted
    // first.
    const qint64 id = practice.lastInsertId().toLongLong();

    QSqlQuery character(m_db);
    character.prepare(QStringLiteral("INSERT INTO char_result (practice_id, position, sent, "
                                     "copied, kind) VALUES (?, ?, ?, ?, ?)"));
    for (std::size_t i = 0; i < record.results.size(); ++i) {
        const CharResult& result = record.results[i];
        character.bindValue(0, id);
        // The index keeps the order of the alignment and, with the practice id, forms the primary
        // key.
        character.bindValue(1, static_cast<qint64>(i));
        character.bindValue(2, nullableText(result.sent));
        character.bindValue(3, nullableText(result.copied));
        character.bindValue(4, static_cast<int>(result.kind));
        if (!character.exec()) return character.lastError().text();
    }

    std::map<std::tuple<QString, QString, int>, int> tally;
    for (const CharResult& result : record.results)
        ++tally[{result.sent, result.copied, static_cast<int>(result.kind)}];
    QSqlQuery count(m_db);
    // A null QString binds as NULL, which the tally's columns refuse, so `ifnull` turns it into
    // ''. That is also the form the migration used when it filled the table. On a triple already
    // present, the new count is added to the stored one.
    count.prepare(QStringLiteral("INSERT INTO char_tally (sent, copied, kind, count)"
                                 " VALUES (ifnull(?, ''), ifnull(?, ''), ?, ?)"
                                 " ON CONFLICT DO UPDATE SET count = count + excluded.count"));
    for (const auto& [key, times] : tally) {
        count.bindValue(0, std::get<0>(key));
        count.bindValue(1, std::get<1>(key));
        count.bindValue(2, std::get<2>(key));
        count.bindValue(3, times);
        if (!count.exec()) return count.lastError().text();
    }
    return transaction.commit();
}

} // namespace tavy
