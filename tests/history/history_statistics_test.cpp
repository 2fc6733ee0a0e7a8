// The figures of the statistics window, from a small history whose answers are worked out by hand.

#include "common/temp_dir_support.h"
#include "history/history_csv.h"
#include "history/history_statistics.h"
#include "history/history_store.h"
#include "history/history_support.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tavy {
namespace {

using K = CharResultKind;

// Gives each test a history file of its own in a fresh temporary directory, so no figures carry
// over from one test to the next.
class HistoryStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        m_store = std::make_unique<HistoryStore>(file("h.sqlite"));
    }
    QString file(const char* name) const {
        return QString::fromStdString((m_dir.path() / name).string());
    }
    // The ASSERT leaves only this helper when an append fails; the test itself runs on, with the
    // failure recorded.
    void add(const PracticeRecord& record) { ASSERT_EQ(m_store->append(record), std::nullopt); }

    // Declared before m_store, so it is destroyed after it: the store is gone before the directory
    // object is.
    test::TempDir m_dir;
    std::unique_ptr<HistoryStore> m_store;
};

// A fixed offset of nine hours. 00:10 on 2 March here is 15:10 UTC on 1 March, so grouping by the
// UTC date would merge the two days below into one.
const QTimeZone kJst(9 * 3600);

TEST_F(HistoryStatisticsTest, figuresPerDay_perCharacter_andConfusions) {
    // Day 1, two practices: 3 of 4 columns, then 0 of 2; day 2 (00:10 local, still the previous
    // day in UTC): 2 of 3 in Wabun.
    PracticeRecord first = test::practiceOn(QDateTime(QDate(2026, 3, 1), QTime(9, 0), kJst),
                                            {{"A", "A", K::Match},
                                             {"B", "B", K::Match},
                                             {"E", "I", K::Substitution},
                                             {"A", "A", K::Match}},
                                            60);
    // Set on this practice alone, so the day's average must leave out the others instead of
    // counting them as zero.
    first.achieved_cpm = 55;
    add(first);
    add(test::practiceOn(QDateTime(QDate(2026, 3, 1), QTime(21, 0), kJst),
                         {{"E", "I", K::Substitution}, {{}, "T", K::Insertion}}, 100));
    add(test::practiceOn(QDateTime(QDate(2026, 3, 2), QTime(0, 10), kJst),
                         {{"ｲ", "ｲ", K::Match}, {"[ﾎﾚ]", "[ﾎﾚ]", K::Match}, {"ﾛ", {}, K::Deletion}},
                         80));

    HistoryStatistics stats;
    ASSERT_EQ(loadStatistics(m_store->database(), stats), std::nullopt);

    ASSERT_EQ(stats.days.size(), 2u);
    EXPECT_EQ(stats.days[0].day, QDate(2026, 3, 1));
    EXPECT_EQ(stats.days[0].practices, 2);
    // Columns are pooled over the day: 3 correct of 4 + 2 gives 50 %. Averaging the two practices'
    // own 75 % and 0 % would give 37.5 %.
    EXPECT_DOUBLE_EQ(stats.days[0].accuracyPercent(), 50.0);
    // The plain mean of 60 and 100, one share for each practice; weighted by columns it would be
    // about 73.
    EXPECT_DOUBLE_EQ(stats.days[0].char_speed_cpm, 80);
    EXPECT_EQ(stats.days[0].achieved_cpm, 55.0); // the one practice that measured it
    EXPECT_EQ(stats.days[1].day, QDate(2026, 3, 2));
    // The deleted ﾛ counts as a column that was not correct, hence 2 of 3.
    EXPECT_DOUBLE_EQ(stats.days[1].accuracyPercent(), 100.0 * 2 / 3);
    EXPECT_EQ(stats.days[1].achieved_cpm, std::nullopt);

    struct Row {
        const char* character;
        Alphabet alphabet;
        int sent, correct;
    };
    // Latin comes before Wabun, and within each the characters are in code order, which puts the
    // bracketed [ﾎﾚ] ahead of the kana. The inserted T has no row, because it was never sent; E
    // has two sent and none correct, one from each practice of day 1.
    const Row expected[] = {
        {"A", Alphabet::Latin, 2, 2},    {"B", Alphabet::Latin, 1, 1}, {"E", Alphabet::Latin, 2, 0},
        {"[ﾎﾚ]", Alphabet::Wabun, 1, 1}, {"ｲ", Alphabet::Wabun, 1, 1}, {"ﾛ", Alphabet::Wabun, 1, 0},
    };
    // An ASSERT, since the loop below indexes stats.characters by the size of expected.
    ASSERT_EQ(stats.characters.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].character);
        EXPECT_EQ(stats.characters[i].character, QString::fromUtf8(expected[i].character));
        EXPECT_EQ(stats.characters[i].alphabet, expected[i].alphabet);
        EXPECT_EQ(stats.characters[i].sent, expected[i].sent);
        EXPECT_EQ(stats.characters[i].correct, expected[i].correct);
    }

    ASSERT_EQ(stats.confusions.size(), 3u);
    EXPECT_EQ(stats.confusions[0].sent, "E"); // the most frequent first
    EXPECT_EQ(stats.confusions[0].copied, "I");
    EXPECT_EQ(stats.confusions[0].count, 2);
    EXPECT_EQ(stats.confusions[1].sent, ""); // an insertion: nothing sent
    EXPECT_EQ(stats.confusions[1].copied, "T");
    EXPECT_EQ(stats.confusions[2].sent, "ﾛ"); // a deletion: nothing copied
    EXPECT_EQ(stats.confusions[2].copied, "");
}

TEST_F(HistoryStatisticsTest, anEmptyHistory_hasNoFigures) {
    HistoryStatistics stats;
    // A leftover entry from an earlier load: loadStatistics has to replace what the caller's
    // object holds, not add to it.
    stats.days.push_back({});
    ASSERT_EQ(loadStatistics(m_store->database(), stats), std::nullopt);
    EXPECT_TRUE(stats.days.empty());
    EXPECT_TRUE(stats.characters.empty());
    EXPECT_TRUE(stats.confusions.empty());
}

TEST(AlphabetOf, kanaInAnyFormIsWabun) {
    // Half-width and full-width katakana, hiragana, and the sound and length marks on their own
    // all count as kana. A bracketed sign goes by the letters inside it, so [BT] is Latin and [ﾎﾚ]
    // is Wabun.
    const std::pair<const char*, Alphabet> cases[] = {
        {"A", Alphabet::Latin},  {"5", Alphabet::Latin},  {"[BT]", Alphabet::Latin},
        {"?", Alphabet::Latin},  {"ｱ", Alphabet::Wabun},  {"ア", Alphabet::Wabun},
        {"あ", Alphabet::Wabun}, {"ヰ", Alphabet::Wabun}, {"[ﾎﾚ]", Alphabet::Wabun},
        {"ﾞ", Alphabet::Wabun},  {"ｰ", Alphabet::Wabun},
    };
    for (const auto& [character, alphabet] : cases)
        EXPECT_EQ(alphabetOf(QString::fromUtf8(character)), alphabet) << character;
}

TEST(WeakestCharacters, lowestAccuracyFirst_amongThoseSentOftenEnough) {
    const std::vector<CharFigures> figures = {
        {"A", Alphabet::Latin, 10, 9},  // 90 %
        {"B", Alphabet::Latin, 4, 0},   // too few to judge
        {"C", Alphabet::Latin, 20, 10}, // 50 %, sent more often than D
        {"D", Alphabet::Latin, 10, 5},  // 50 %
        {"E", Alphabet::Latin, 30, 21}, // 70 %
        {"F", Alphabet::Latin, 7, 7},   // 100 %
    };
    QStringList order;
    // At most 4 characters, each sent at least 5 times. B drops out with 4 sent despite its 0 %, C
    // precedes D at an equal 50 % because it was sent more often, and F would be the fifth.
    for (const CharFigures& c : weakestCharacters(figures, 4, 5))
        order << c.character;
    EXPECT_EQ(order, (QStringList{"C", "D", "E", "A"}));
    // The highest sent count is E's 30, so a minimum of 100 leaves nobody.
    EXPECT_TRUE(weakestCharacters(figures, 3, 100).empty());
}

TEST(CsvField, quotesOnlyWhatASpreadsheetWouldSplit) {
    // A comma, a quote, a line break or a leading space brings on the quotes, and a quote inside
    // is doubled. Spaces between words and kana alone do not.
    const std::pair<const char*, const char*> cases[] = {
        {"CQ DE JA1", "CQ DE JA1"}, {"", ""},
        {"A,B", "\"A,B\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"AB\nCD", "\"AB\nCD\""},   {" lead", "\" lead\""},
        {"ﾎﾚ ｲﾛﾊ", "ﾎﾚ ｲﾛﾊ"},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(csvField(QString::fromUtf8(text)), QString::fromUtf8(field)) << text;
}

TEST_F(HistoryStatisticsTest,
       csv_hasOneRowAPractice_oldestFirst_withEmptyFieldsForWhatWasNotMeasured) {
    // Appended first although it is the later practice, so the row order has to come from the
    // start time and not from the order of insertion.
    PracticeRecord later = test::practiceOn(QDateTime(QDate(2026, 3, 2), QTime(8, 0), kJst),
                                            {{"A", "A", K::Match}, {"B", "C", K::Substitution}});
    later.mode = 8;
    later.timing = SendingTiming{60, 3, 50, 3, 7, 0.5};
    // The comma forces this field into quotes in the expected row; unquoted it would split in two
    // and shift the columns.
    later.copy = "A,C";
    add(later);
    add(test::practiceOn(QDateTime(QDate(2026, 3, 1), QTime(8, 0), kJst), {{"E", "E", K::Match}}));

    const QString path = file("out.csv");
    ASSERT_EQ(writePracticesCsv(m_store->database(), path), std::nullopt);
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // heading, two practices, and the empty rest after the last CR LF
    EXPECT_TRUE(lines[0].startsWith("日時,練習モード,文字速度(cpm),"));
    // No timing was set here, so its six fields between the last count and the texts stay empty,
    // and the commas keep the columns aligned with the heading.
    EXPECT_EQ(lines[1], "2026-03-01T08:00:00+09:00,1,100,,,60000,1,1,0,0,0,,,,,,,E,E");
    // The counts 2,1,1,0,0 stand for two columns, one match and one substitution; the six values
    // of SendingTiming follow in their order of initialisation.
    EXPECT_EQ(lines[2],
              "2026-03-02T08:00:00+09:00,8,100,,,60000,2,1,1,0,0,60,3,50,3,7,0.5,AB,\"A,C\"");
    EXPECT_EQ(lines[3], "");
}

TEST_F(HistoryStatisticsTest, csv_thatCannotBeWritten_saysWhy_andLeavesNoFile) {
    // The parent folder does not exist, so the file cannot be created; the returned optional must
    // then hold a value.
    const QString path = file("no-such-folder/out.csv");
    EXPECT_NE(writePracticesCsv(m_store->database(), path), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace tavy
