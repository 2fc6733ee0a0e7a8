#pragma once
// The figures the statistics window shows, read from the history in a few grouped queries: per
// day, per character sent, and the confusions (what was copied for what was sent). Accuracy is
// the share of the alignment's columns that match: an insertion counts against it as much as a
// character missed or mistaken.

#include <QDate>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QSqlDatabase;

namespace tavy {

struct DayFigures {
    QDate day; // the user's local date
    int practices = 0;
    int columns = 0; // characters of the alignment: matches, substitutions, insertions, deletions
    int matches = 0;
    double char_speed_cpm = 0;          // mean of the practices' character speeds
    std::optional<double> achieved_cpm; // mean of those that measured it

    double accuracyPercent() const { return columns ? 100.0 * matches / columns : 0.0; }
};

enum class Alphabet { Latin, Wabun };

// A character that holds a kana (or is a bracketed prosign of kana) is Wabun; everything else,
// figures and symbols included, is counted with Latin.
Alphabet alphabetOf(const QString& character);

struct CharFigures {
    QString character;
    Alphabet alphabet = Alphabet::Latin;
    int sent = 0;    // times it was sent
    int correct = 0; // times it was copied as sent

    double accuracyPercent() const { return sent ? 100.0 * correct / sent : 0.0; }
};

// `sent` empty: copied with nothing sent (an insertion); `copied` empty: sent and not copied.
struct Confusion {
    QString sent;
    QString copied;
    int count = 0;
};

struct HistoryStatistics {
    std::vector<DayFigures> days;        // in date order
    std::vector<CharFigures> characters; // in character order
    std::vector<Confusion> confusions;   // most frequent first
};

// Reads every figure; returns the reason when the database could not be read.
std::optional<QString> loadStatistics(QSqlDatabase& db, HistoryStatistics& out);

// The characters of lowest accuracy among those sent at least `min_sent` times, lowest first;
// at equal accuracy the one sent more often first.
std::vector<CharFigures> weakestCharacters(const std::vector<CharFigures>& characters,
                                           std::size_t count, int min_sent);

} // namespace tavy
