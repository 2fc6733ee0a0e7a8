#pragma once
// A write transaction on an SQLite connection that rolls back unless it was committed, so a
// failure anywhere between its statements leaves the file as it was before it began. It takes the
// write lock at its start (BEGIN IMMEDIATE): a second writer waits there for the busy timeout, not
// halfway through its statements.

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace tavy {

class SqlTransaction {
public:
    explicit SqlTransaction(QSqlDatabase& db) : m_db(db) {}
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Each returns the reason when it failed.
    std::optional<QString> begin();
    std::optional<QString> commit();

private:
    QSqlDatabase& m_db;
    bool m_open = false;
};

} // namespace tavy
