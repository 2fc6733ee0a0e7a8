#pragma once
// The layout of the history database and the steps that bring an older file up to it. The version
// a file has is SQLite's `user_version`; each step runs in a transaction of its own that checks the
// version again inside it, so two programs opening an old file at once migrate it once.

#include <QString>

#include <optional>

class QSqlDatabase;

namespace tavy {

// The layout this program writes. A file of a higher version was written by a newer program and
// is left alone.
//   1  practices and the characters of their alignment
//   2  the sending-timing summary of send practice
//   3  the tallies of sent against copied, so the statistics read no single characters
inline constexpr int kHistorySchemaVersion = 3;

// Brings `db` (open, in this thread) up to `kHistorySchemaVersion`. Returns the reason when it
// could not, the file then being as it was before the step that failed.
std::optional<QString> migrateHistory(QSqlDatabase& db);

// The version the file has now; -1 when it cannot be read.
int historySchemaVersion(QSqlDatabase& db);

} // namespace tavy
