#pragma once
// One checked practice as the history keeps it: when and how it was practised, what was sent and
// what the user copied, the alignment of the two character by character, and, for send practice,
// the summary of the user's keying. Plain data, built by whoever checked the practice.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavy {

// How one column of the alignment of copy against sent came out. The numbers are stored.
enum class CharResultKind : int {
    Match = 0,        // sent and copied alike
    Substitution = 1, // sent one character, copied another
    Insertion = 2,    // copied a character that was not sent
    Deletion = 3,     // sent a character that was not copied
};

// One column of the alignment. A character is one letter, kana or figure, or a prosign in its
// brackets ("[BT]"); `sent` is empty for an insertion, `copied` for a deletion.
struct CharResult {
    QString sent;
    QString copied;
    CharResultKind kind = CharResultKind::Match;

    friend bool operator==(const CharResult&, const CharResult&) = default;
};

// The summary of the user's keying in send practice, in units of the adapted dot.
struct SendingTiming {
    double dot_ms = 0;
    double dash_dot_ratio = 0;       // 3 for an even hand
    double weight_percent = 0;       // mark time against space time within characters; 50 is even
    double letter_gap_units = 0;     // 3 for an even hand
    double word_gap_units = 0;       // 7 for an even hand
    double spacing_spread_units = 0; // standard deviation of the gaps from their ideal lengths

    friend bool operator==(const SendingTiming&, const SendingTiming&) = default;
};

struct PracticeRecord {
    QDateTime started; // with the user's time zone: the day it counts for is the local date
    int mode = 0;      // practice-mode number, -2 .. 8
    int char_speed_cpm = 0;
    std::optional<int> effective_speed_cpm; // Farnsworth or Wordsworth spacing, when on
    std::optional<double> achieved_cpm;     // characters per minute the user copied or sent
    std::int64_t duration_ms = 0;
    QVariantMap
        settings; // the settings that shaped the text (alphabet, character sets, group size ...)
    QString sent;
    QString copy;
    std::vector<CharResult> results;
    std::optional<SendingTiming> timing;
};

} // namespace tavy
