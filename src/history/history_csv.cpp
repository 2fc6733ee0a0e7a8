/*
 * Exports the `practice` table by building both the heading row and the SELECT from one table of
 * pairs, so value `i` of a row belongs under heading `i`. Rows are streamed from the query into a
 * QSaveFile, and the target path changes at the commit, after the last row has been read without
 * error.
 */
#include "history/history_csv.h"

#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace tavy {
namespace {

// The heading and, in the same order, the columns of `practice` that fill it.
constexpr struct {
    const char* heading;
    const char* column;
} kColumns[] = {
    {"日時", "started_local"},
    {"練習モード", "mode"},
    {"文字速度(cpm)", "char_speed_cpm"},
    {"実効速度(cpm)", "effective_speed_cpm"},
    {"達成速度(cpm)", "achieved_cpm"},
    {"時間(ms)", "duration_ms"},
    {"文字数", "result_count"},
    {"一致", "matches"},
    {"取り違え", "substitutions"},
    {"余分", "insertions"},
    {"脱落", "deletions"},
    {"短点(ms)", "dot_ms"},
    {"長短比", "dash_dot_ratio"},
    {"ウェイト(%)", "weight_percent"},
    {"字間(単位)", "letter_gap_units"},
    {"語間(単位)", "word_gap_units"},
    {"間隔のばらつき(単位)", "spacing_spread_units"},
    {"送信文", "sent"},
    {"受信文", "copy"},
};

// Fields are quoted one by one before joining, so the separating commas stay bare.
QByteArray csvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted << csvField(field);
    return (quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

// Text that needs no quoting comes back unchanged. Otherwise inner quotes are doubled before the
// outer pair goes on: a"b becomes "a""b".
QString csvField(const QString& text) {
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text != text.trimmed();
    if (!quote) return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

std::optional<QString> writePracticesCsv(QSqlDatabase& db, const QString& path) {
    QStringList headings;
    QStringList columns;
    for (const auto& column : kColumns) {
        headings << QString::fromUtf8(column.heading);
        columns << QString::fromLatin1(column.column);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // `id` settles the order of practices that started in the same millisecond.
    if (!query.exec(QStringLiteral("SELECT %1 FROM practice ORDER BY started_utc_ms, id")
                        .arg(columns.join(QStringLiteral(", ")))))
        return query.lastError().text();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(csvLine(headings));
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < columns.size(); ++i)
            fields << (query.value(i).isNull() ? QString() : query.value(i).toString());
        file.write(csvLine(fields));
    }
    // `next()` returns false at the end and on a failed read alike. Without this check a read that
    // broke off halfway would be committed as a shortened file.
    if (query.lastError().isValid()) {
        file.cancelWriting();
        return query.lastError().text();
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

} // namespace tavy
