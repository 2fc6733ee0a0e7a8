#pragma once
// The history as a CSV file for a spreadsheet: one row a practice, oldest first, with a heading
// row. UTF-8, fields separated by commas, lines ended by CR LF, and a field quoted when it holds a
// comma, a quote, a line break or surrounding spaces (RFC 4180). Empty figures (a speed not
// measured, receive practice's keying) are empty fields.

#include <QString>

#include <optional>

class QSqlDatabase;

namespace tavy {

// The field as it stands in a CSV line.
QString csvField(const QString& text);

// Writes the file whole or not at all (a temporary file put in place at the end); returns the
// reason when it could not.
std::optional<QString> writePracticesCsv(QSqlDatabase& db, const QString& path);

} // namespace tavy
