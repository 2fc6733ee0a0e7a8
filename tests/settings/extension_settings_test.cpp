// The extension settings: their own section of the store, the optional counters' steps and "off",
// `--set`, and the dialog's snapshot.

#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"
#include "settings/settings_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavy {
namespace {

using S = SettingId;

// Each test gets a model of its own, still at its defaults, so a test may rely on the optional
// counters starting at 0, which means off.
class ExtensionSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        model = std::make_unique<SettingsModel>(deriveStartupSurvey(test::machineWith(1, 1, true)),
                                                sink);
    }

    // Declared before the model, which is given a reference to it, so that it is destroyed after
    // the model.
    test::RecordingSink sink;
    std::unique_ptr<SettingsModel> model;
};

// A sequence of edits as the dialog's arrows or a typed number make them, with what the model
// keeps after each.
struct StepCase {
    SettingId id;
    // The pairs run in order on one model. What an assignment keeps depends on the value before
    // it, so reordering them changes the expected results.
    std::vector<std::pair<int, int>> assigned_kept;
};

class OptionalCounterTest : public ExtensionSettingsTest,
                            public testing::WithParamInterface<StepCase> {};

// A value below the minimum is judged by its direction. From 0, assigning 5 to ToneEdge is a move
// up and gives the minimum, 10; from 20, assigning 9 is a move down and gives 0. Within the range
// the nearest step wins, so 17 becomes 15 and 18 becomes 20, and 250 is cut to the maximum, 100.
TEST_P(OptionalCounterTest, belowItsRangeIsOff_andValuesKeepToTheirSteps) {
    for (const auto& [assigned, kept] : GetParam().assigned_kept) {
        model->setValue(GetParam().id, assigned);
        EXPECT_EQ(model->value(GetParam().id), kept) << "after " << assigned;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, OptionalCounterTest,
    testing::Values(
        // The edge in tenths of a ms: 0 (off), then 1.0 .. 10.0 ms in 0.5 ms steps. An arrow up
        // from off lands on 1.0 ms, an arrow down from 1.0 ms turns it off.
        StepCase{S::ToneEdge, {{5, 10}, {15, 15}, {17, 15}, {18, 20}, {9, 0}, {3, 10}, {250, 100}}},
        StepCase{S::ToneEdge, {{50, 50}, {-1, 0}}},
        // The effective speed: 0 (off), then 5 .. 500 characters per minute.
        StepCase{S::EffSpd, {{1, 5}, {4, 0}, {30, 30}, {999, 500}, {0, 0}}}));

struct ArgumentCase {
    const char* name;
    const char* value;
    // Empty when the argument is accepted, otherwise the complete message.
    std::optional<std::string> error;
};

class ExtensionArgumentTest : public ExtensionSettingsTest,
                              public testing::WithParamInterface<ArgumentCase> {};

// An argument is refused where setValue would adjust it: ToneEdge 12 is an error here, while an
// assigned 17 quietly becomes 15.
TEST_P(ExtensionArgumentTest, setFromArgument_takesOffOrAValueOnAStep) {
    EXPECT_EQ(model->setFromArgument(GetParam().name, GetParam().value), GetParam().error);
}

// The range is reported ahead of the step: 5 and 105 are multiples of 5, yet both fail as out of
// range. 0 passes although it lies below the minimum of 10, because it stands for off. EffSpd
// takes 18, so it has no step of 5.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ExtensionArgumentTest,
    testing::Values(ArgumentCase{"ToneEdge", "0", std::nullopt},
                    ArgumentCase{"ToneEdge", "55", std::nullopt},
                    ArgumentCase{"ToneEdge", "100", std::nullopt},
                    ArgumentCase{"ToneEdge", "5", "ToneEdge=5: 値が範囲外です（0、10～100）"},
                    ArgumentCase{"ToneEdge", "12", "ToneEdge=12: 5刻みで指定してください"},
                    ArgumentCase{"ToneEdge", "105", "ToneEdge=105: 値が範囲外です（0、10～100）"},
                    ArgumentCase{"EffSpd", "4", "EffSpd=4: 値が範囲外です（0、5～500）"},
                    ArgumentCase{"EffSpd", "18", std::nullopt},
                    ArgumentCase{"SpacingMode", "1", std::nullopt},
                    ArgumentCase{"SpacingMode", "2", "SpacingMode=2: 値が範囲外です（0～1）"}));

// Checks both directions separately: first the raw texts under EXT, with nothing under ENV, then
// the values a second model reads from them.
TEST_F(ExtensionSettingsTest, savedInTheirOwnSection_andLoadedBackWithTheRangeApplied) {
    model->setValue(S::ToneEdge, 45);
    model->setValue(S::EffSpd, 90);
    model->setValue(S::SpacingMode, 1);
    test::MemoryStore store;
    ASSERT_TRUE(SaveSettings(*model, store, sink));
    EXPECT_EQ(store.values["EXT/ToneEdge"], "45");
    EXPECT_EQ(store.values["EXT/EffSpd"], "90");
    EXPECT_EQ(store.values["EXT/SpacingMode"], "1");
    EXPECT_FALSE(store.values.contains("ENV/ToneEdge"));

    store.values["EXT/EffSpd"] = "9999"; // a hand-edited file goes to the nearest bound
    // A fresh model starts at the defaults, so 45 and 1 can only have come from the store.
    SettingsModel loaded(deriveStartupSurvey(test::machineWith(1, 1, true)), sink);
    loadAtStart(loaded, store);
    EXPECT_EQ(loaded.value(S::ToneEdge), 45);
    EXPECT_EQ(loaded.value(S::EffSpd), 500);
    EXPECT_EQ(loaded.value(S::SpacingMode), 1);
}

// The three loops must stay apart. QrmLevel shapes two controls, so raising it in the same pass as
// the first check would already have enabled QrmSpeed before its row was tested as disabled.
TEST_F(ExtensionSettingsTest, bandControls_areEnabledOnlyWithWhatTheyShape) {
    struct Row {
        SettingId shaping;
        SettingId shaped;
        int on;
    };
    const Row rows[] = {{S::NoiseMode, S::NoiseSnr, 2},
                        {S::QsbDepth, S::QsbPeriod, 10},
                        {S::QrmLevel, S::QrmOffset, 6},
                        {S::QrmLevel, S::QrmSpeed, 6},
                        {S::DriftHz, S::DriftPeriod, 20}};
    for (const Row& row : rows)
        EXPECT_FALSE(model->controlEnabled(row.shaped)) << settingSpec(row.shaped).name;
    for (const Row& row : rows)
        model->setValue(row.shaping, row.on);
    for (const Row& row : rows)
        EXPECT_TRUE(model->controlEnabled(row.shaped)) << settingSpec(row.shaped).name;
}

// dialogShown takes the snapshot while EffSpd is still 0, so restoring has to bring back 0 and
// leave no difference to it.
TEST_F(ExtensionSettingsTest, takePartInTheDialogsSnapshot_changeAndCancel) {
    model->dialogShown();
    model->setValue(S::EffSpd, 60);
    EXPECT_TRUE(model->SettingsChanged());
    model->RestoreSettings();
    EXPECT_EQ(model->value(S::EffSpd), 0);
    EXPECT_FALSE(model->SettingsChanged());
}

} // namespace
} // namespace tavy
