/*
 * Builds practices with known contents and opens history files on a connection apart from the
 * store's. mixedResults supplies the alignment columns, practiceOn derives the sent and copied
 * text from them, and a HistoryFile then runs plain SQL on the file written. SQL errors are thrown
 * as exceptions, which GoogleTest reports as failures. HistoryFile makes the application object
 * itself before it loads the driver.
 */
#include "history/history_support.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

namespace tavy::test {

void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // hence static storage.
    static int argc = 1;
    static char name[] = "test_history";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

PracticeRecord practiceOn(const QDateTime& started, std::vector<CharResult> results,
                          int char_speed_cpm) {
    PracticeRecord record;
    record.started = started;
    record.mode = 1;
    record.char_speed_cpm = char_speed_cpm;
    record.duration_ms = 60000;
    record.settings = {{QStringLiteral("JMode"), 0}, {QStringLiteral("RndCount"), 5}};
    // The texts are gathered before results is moved from below. A missing side adds nothing, so
    // an insertion lengthens copy but not sent.
    for (const CharResult& result : results) {
        record.sent += result.sent;
        record.copy += result.copied;
    }
    record.results = std::move(results);
    return record;
}

std::vector<CharResult> mixedResults(int count) {
    std::vector<CharResult> results;
    // mixedResults(6) gives A matched, B copied as E, C inserted, D deleted, E matched and F
    // copied as E. Substitutions fall on odd i and the letter E on even i, so a substitution never
    // pairs E with itself.
    for (int i = 0; i < count; ++i) {
        const QString letter(QChar(u'A' + i % 26));
        switch (i % 4) {
        case 0: results.push_back({letter, letter, CharResultKind::Match}); break;
        case 1:
            results.push_back({letter, QStringLiteral("E"), CharResultKind::Substitution});
            break;
        case 2: results.push_back({{}, letter, CharResultKind::Insertion}); break;
        default: results.push_back({letter, {}, CharResultKind::Deletion}); break;
        }
    }
    return results;
}

HistoryFile::HistoryFile(const QString& path) {
    ensureCoreApplication();
    // Qt replaces a connection when its name is added again, so the counter gives every
    // HistoryFile a name of its own.
    static std::atomic<int> next{0};
    m_connection = QStringLiteral("history-file-%1").arg(next.fetch_add(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    // Waits up to ten seconds for a lock held by another connection instead of failing at once.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!m_db.open()) throw std::runtime_error(m_db.lastError().text().toStdString());
}

HistoryFile::~HistoryFile() {
    m_db.close();
    // The handle must be dropped before removeDatabase, which warns about a connection still in
    // use otherwise.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QString HistoryFile::scalar(const QString& sql) {
    QSqlQuery query(m_db);
    if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString());
    return query.next() ? query.value(0).toString() : QString();
}

void HistoryFile::exec(const QString& sql) {
    QSqlQuery query(m_db);
    if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString());
}

} // namespace tavy::test
