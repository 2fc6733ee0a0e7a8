// Koch lessons: the two orders against the code tables, the lessons' characters and the step to
// the next, and the picker that brings weak characters back more often.

#include "engine/code_tables.h"
#include "history/lesson_plan.h"
#include "history/weak_character_picker.h"

#include <gtest/gtest.h>

#include <map>

namespace tavy {
namespace {

// The code-page-932 byte of a character of an order: ASCII as it is, half-width kana from 0xA1.
std::uint32_t tableCode(const QString& character) {
    const char16_t c = character.at(0).unicode();
    return c < 0x80 ? c : c - 0xFF61 + 0xA1;
}

TEST(LessonOrders, everyCharacterIsInItsTable_once) {
    const struct {
        const QStringList& order;
        const CodeEntry* table;
        qsizetype size;
    } orders[] = {{kochLatinOrder(), LatinTable, 40}, {kochWabunOrder(), WabunTable, 49}};
    for (const auto& [order, table, size] : orders) {
        EXPECT_EQ(order.size(), size);
        EXPECT_EQ(QStringList(order).removeDuplicates(), 0);
        for (const QString& character : order) {
            EXPECT_EQ(character.size(), 1);
            EXPECT_NE(FindByCode(table, tableCode(character)), nullptr) << character.toStdString();
        }
    }
}

TEST(LessonOrders, latinHasTheLettersAndFigures_wabunEveryModernKana) {
    const QString latin = kochLatinOrder().join(QString());
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
        EXPECT_TRUE(latin.contains(QLatin1Char(c))) << c;
    const QString wabun = kochWabunOrder().join(QString());
    for (char16_t c = u'ｱ'; c <= u'ﾝ'; ++c)
        EXPECT_TRUE(wabun.contains(QChar(c))) << int(c);
    for (const char16_t c : {u'ｦ', u'ﾞ', u'ﾟ', u'ｰ'})
        EXPECT_TRUE(wabun.contains(QChar(c))) << int(c);
    EXPECT_EQ(kochLatinOrder().mid(0, 2), (QStringList{"K", "M"}));
    EXPECT_EQ(kochWabunOrder().mid(0, 2), (QStringList{"ｲ", "ﾝ"}));
}

TEST(LessonPlan, lessonsGrowByOneCharacter_andStepAtNinetyPercent) {
    const QStringList order{"A", "B", "C", "D"}; // three lessons
    EXPECT_EQ(lessonCount(order), 3);
    const struct {
        int lesson;
        QStringList characters;
    } lessons[] = {{0, {}}, {1, {"A", "B"}}, {2, {"A", "B", "C"}}, {3, order}, {9, order}};
    for (const auto& [lesson, characters] : lessons)
        EXPECT_EQ(lessonCharacters(order, lesson), characters) << lesson;

    const struct {
        int lesson;
        double accuracy;
        int next;
    } steps[] = {{1, 89.9, 1}, {1, 90.0, 2}, {2, 100.0, 3}, {3, 100.0, 3}, {2, 0.0, 2}};
    for (const auto& [lesson, accuracy, next] : steps)
        EXPECT_EQ(lessonAfter(order, lesson, accuracy), next) << lesson << " at " << accuracy;
}

TEST(WeakCharacterPicker, weightsFollowTheStatistics) {
    const std::vector<CharFigures> statistics = {
        {"K", Alphabet::Latin, 98, 98}, // always right: near 1
        {"M", Alphabet::Latin, 98, 0},  // always missed: near 5
        {"U", Alphabet::Latin, 8, 4},   // half: 3
    };
    const struct {
        const char* character;
        double weight;
    } cases[] = {{"K", 1.04}, {"M", 4.96}, {"U", 3.0}, {"R", 3.0}}; // R never sent yet
    QStringList characters;
    for (const auto& c : cases)
        characters << c.character;
    const std::vector<double> weights = characterWeights(characters, statistics);
    ASSERT_EQ(weights.size(), std::size(cases));
    for (std::size_t i = 0; i < weights.size(); ++i)
        EXPECT_NEAR(weights[i], cases[i].weight, 1e-9) << cases[i].character;
}

TEST(WeakCharacterPicker, eachIndexTakesItsShareOfTheUnitInterval) {
    const std::vector<double> weights = {1, 3, 4}; // [0, .125) [.125, .5) [.5, 1)
    const std::pair<double, std::size_t> cases[] = {{0.0, 0},    {0.1249, 0}, {0.125, 1},
                                                    {0.4999, 1}, {0.5, 2},    {0.999999999, 2}};
    for (const auto& [u, index] : cases)
        EXPECT_EQ(pickWeighted(weights, u), index) << u;

    // Over an even spread of draws the weak character comes five times as often as the strong.
    const std::vector<double> lesson = characterWeights(
        {"E", "T"}, {{"E", Alphabet::Latin, 1000000, 1000000}, {"T", Alphabet::Latin, 1000000, 0}});
    std::map<std::size_t, int> drawn;
    for (int i = 0; i < 6000; ++i)
        ++drawn[pickWeighted(lesson, (i + 0.5) / 6000)];
    EXPECT_NEAR(drawn[0], 1000, 2);
    EXPECT_NEAR(drawn[1], 5000, 2);
}

} // namespace
} // namespace tavy
