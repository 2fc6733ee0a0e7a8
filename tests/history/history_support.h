#pragma once
// Practices to write into a history in tests, and a look at what a history file holds.

#include "history/practice_record.h"

#include <QSqlDatabase>
#include <QString>

#include <ostream>
#include <vector>

// Test failures show QStrings as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tavy::test {

// Makes sure Qt SQL can load its drivers (it wants an application object).
void ensureCoreApplication();

// A receive practice started at `started`, whose alignment is `results`; sent and copy are the
// columns' characters joined.
PracticeRecord practiceOn(const QDateTime& started, std::vector<CharResult> results,
                          int char_speed_cpm = 100);

// `count` columns cycling through match, substitution, insertion and deletion.
std::vector<CharResult> mixedResults(int count);

// A second connection of its own to the file, for looking at it from outside the store.
class HistoryFile {
public:
    explicit HistoryFile(const QString& path);
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    QSqlDatabase& db() { return m_db; }
    // The first column of the first row of `sql`'s answer, as text ("" when none).
    QString scalar(const QString& sql);
    // Runs a statement; fails the test when it fails.
    void exec(const QString& sql);

private:
    QString m_connection;
    QSqlDatabase m_db;
};

} // namespace tavy::test
