#pragma once
// The history database: one SQLite connection through Qt SQL, usable only on the thread that
// opened it (Qt SQL's rule). Opening creates the folder and the file, switches the file to
// write-ahead logging (readers never block the writer, and a second program's writer waits for the
// busy timeout instead of failing) and migrates it. Each practice is written in one transaction:
// after a crash at any point the file holds the practice whole or not at all.

#include "history/practice_record.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tavy {

// Why the history could not be opened, in the program's voice, with the file and the reason.
class HistoryError : public std::runtime_error {
public:
    explicit HistoryError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class HistoryStore {
public:
    // How long a write waits for another program that holds the file's write lock.
    static constexpr int kBusyTimeoutMs = 10000;

    // Opens or creates the file. Throws HistoryError when it cannot be opened or brought up to
    // this program's layout.
    explicit HistoryStore(const QString& path);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The user's history: $XDG_DATA_HOME/TESSIL/TAVY-history.sqlite (~/.local/share by default).
    static QString defaultPath();

    // Writes one practice; returns the reason when it could not, the file then being unchanged.
    std::optional<QString> append(const PracticeRecord& record);

    const QString& path() const { return m_path; }
    QSqlDatabase& database() { return m_db; }

private:
    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
};

} // namespace tavy
