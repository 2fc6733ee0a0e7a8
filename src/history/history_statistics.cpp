/*
 * Fills the statistics from three queries run one after another on a single forward-only query
 * object: days from `practice`, characters from `char_tally`, confusions from `char_result`. The
 * ranking of weak characters needs no database and works on the character figures already loaded.
 */
#include "history/history_statistics.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace tavy {
namespace {

// The first range runs from the start of hiragana through the end of katakana, the second covers
// the half-width katakana.
bool isKana(char32_t c) {
    return (c >= 0x3041 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

} // namespace

// One kana anywhere decides, so a prosign written with brackets is recognised although its first
// character is a bracket. Empty text counts as Latin.
Alphabet alphabetOf(const QString& character) {
    for (char32_t c : character.toUcs4())
        if (isKana(c)) return Alphabet::Wabun;
    return Alphabet::Latin;
}

std::optional<QString> loadStatistics(QSqlDatabase& db, HistoryStatistics& out) {
    // Clears earlier figures first; if a later query fails, `out` keeps the parts read up to then.
    out = {};
    QSqlQuery query(db);
    query.setForwardOnly(true);

    if (!query.exec(QStringLiteral(
            "SELECT day, COUNT(*), SUM(result_count), SUM(matches), AVG(char_speed_cpm),"
            " AVG(achieved_cpm) FROM practice GROUP BY day ORDER BY day")))
        return query.lastError().text();
    while (query.next()) {
        DayFigures day;
        day.day = QDate::fromString(query.value(0).toString(), Qt::ISODate);
        day.practices = query.value(1).toInt();
        day.columns = query.value(2).toInt();
        day.matches = query.value(3).toInt();
        day.char_speed_cpm = query.value(4).toDouble();
        // AVG skips NULLs and gives NULL when no practice of the day has a value, in which case
        // the field stays unset instead of showing 0.
        if (!query.value(5).isNull()) day.achieved_cpm = query.value(5).toDouble();
        out.days.push_back(day);
    }

    if (!query.exec(
            QStringLiteral("SELECT sent, SUM(count), SUM(CASE kind WHEN 0 THEN count END)"
                           " FROM char_tally WHERE sent <> '' GROUP BY sent ORDER BY sent")))
        return query.lastError().text();
    while (query.next()) {
        CharFigures figures;
        figures.character = query.value(0).toString();
        figures.alphabet = alphabetOf(figures.character);
        figures.sent = query.value(1).toInt();
        // The CASE has no ELSE, so a character never copied correctly sums to NULL, which `toInt`
        // turns into 0.
        figures.correct = query.value(2).toInt();
        out.characters.push_back(figures);
    }

    if (!query.exec(
            QStringLiteral("SELECT sent, copied, COUNT(*) AS n FROM char_result WHERE kind <> 0"
                           " GROUP BY sent, copied ORDER BY n DESC, sent, copied")))
        return query.lastError().text();
    // A NULL on either side reads as an empty string, the mark for an insertion or a missed
    // character.
    while (query.next())
        out.confusions.push_back(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toInt()});
    return std::nullopt;
}

std::vector<CharFigures> weakestCharacters(const std::vector<CharFigures>& characters,
                                           std::size_t count, int min_sent) {
    std::vector<CharFigures> weakest;
    // The `sent > 0` test matters when `min_sent` is 0 or less: a character with 0 sent would make
    // both cross products 0 and tie with everything, breaking the sort's ordering.
    std::copy_if(characters.begin(), characters.end(), std::back_inserter(weakest),
                 [min_sent](const CharFigures& c) { return c.sent >= min_sent && c.sent > 0; });
    // correct/sent compared as cross products: exact, no rounding between near accuracies.
    std::stable_sort(weakest.begin(), weakest.end(),
                     [](const CharFigures& a, const CharFigures& b) {
                         // With a = 9 of 10 and b = 17 of 20, left is 9 * 20 = 180 and right is 17
                         // * 10 = 170, so b (85 %) goes before a (90 %). Widening to 64 bits first
                         // keeps the product of two ints from overflowing.
                         const long long left = static_cast<long long>(a.correct) * b.sent;
                         const long long right = static_cast<long long>(b.correct) * a.sent;
                         if (left != right) return left < right;
                         return a.sent > b.sent;
                     });
    if (weakest.size() > count) weakest.resize(count);
    return weakest;
}

} // namespace tavy
