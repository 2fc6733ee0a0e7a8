// The lesson the settings choose, as the random groups draw it: its characters in the order's
// alphabet, the custom order as the user typed it, and the weights from the statistics.

#include "engine/message_sink.h"
#include "history/lesson_settings.h"
#include "settings/settings_model.h"
#include "settings/startup_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavy {
namespace {

class NoMessages final : public MessageSink {
public:
    void showMessage(std::string_view, std::string_view) override {}
};

class LessonSettings : public ::testing::Test {
protected:
    NoMessages sink;
    SettingsModel model{StartupSurvey{}, sink};
};

TEST_F(LessonSettings, offOrAnEmptyCustomOrder_drawsNoLesson) {
    EXPECT_FALSE(lessonDrawOf(model, {})); // Lesson 0 by default
    model.setValue(SettingId::Lesson, 3);
    model.setValue(SettingId::LessonOrder, 1);
    model.setText(SettingId::LessonChars, " \t");
    EXPECT_FALSE(lessonDrawOf(model, {}));
}

TEST_F(LessonSettings, charactersOfTheLesson_inTheAlphabetAtStart_orTheUsersOrder) {
    struct Row {
        int jmode, lesson, order;
        std::string custom;
        std::string characters; // code-page-932 bytes
    };
    const Row rows[] = {
        {0, 1, 0, "", "KM"},
        {0, 4, 0, "", "KMURE"},
        {1, 2, 0, "", "\xB2\xDD\xB3"}, // ｲﾝｳ
        // Typed in any form: hiragana, full width, lower case; repeats and blanks dropped.
        {0, 2, 1, "か カ ｶ ｋ q ﾖ", "\xB6KQ"},
        {0, 9, 1, "ab", "AB"}, // past the end: the whole order
    };
    for (const Row& row : rows) {
        model.setValue(SettingId::JMode, row.jmode);
        model.setValue(SettingId::Lesson, row.lesson);
        model.setValue(SettingId::LessonOrder, row.order);
        model.setText(SettingId::LessonChars, row.custom);
        const auto draw = lessonDrawOf(model, {});
        ASSERT_TRUE(draw) << row.custom;
        EXPECT_EQ(draw->characters, row.characters) << row.lesson << " " << row.custom;
        // With no history, every character alike.
        EXPECT_EQ(draw->weights, std::vector<double>(row.characters.size(), 3.0));
    }
}

TEST_F(LessonSettings, weakCharactersWeighMore_fromTheStatistics) {
    model.setValue(SettingId::Lesson, 2); // K M U
    const std::vector<CharFigures> statistics = {
        {QStringLiteral("K"), Alphabet::Latin, 98, 98}, // always right
        {QStringLiteral("M"), Alphabet::Latin, 98, 0},  // always missed
        {QStringLiteral("X"), Alphabet::Latin, 10, 0},  // not in the lesson
    };
    const auto draw = lessonDrawOf(model, statistics);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->characters, "KMU");
    ASSERT_EQ(draw->weights.size(), 3u);
    EXPECT_DOUBLE_EQ(draw->weights[0], 1.0 + 4.0 / 100);
    EXPECT_DOUBLE_EQ(draw->weights[1], 1.0 + 4.0 * 99 / 100);
    EXPECT_DOUBLE_EQ(draw->weights[2], 3.0); // never sent yet
}

} // namespace
} // namespace tavy
