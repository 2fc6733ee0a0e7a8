/*
 * Runs BEGIN IMMEDIATE, COMMIT and ROLLBACK as plain SQL and tracks in m_open whether a rollback
 * is still owed.
 */
#include "history/sql_transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavy {

SqlTransaction::~SqlTransaction() {
    if (m_open) QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

std::optional<QString> SqlTransaction::begin() {
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) return query.lastError().text();
    m_open = true;
    return std::nullopt;
}

std::optional<QString> SqlTransaction::commit() {
    QSqlQuery query(m_db);
    // A failed COMMIT leaves m_open set, so the destructor still rolls back.
    if (!query.exec(QStringLiteral("COMMIT"))) return query.lastError().text();
    m_open = false;
    return std::nullopt;
}

} // namespace tavy
