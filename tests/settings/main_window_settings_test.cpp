/*
 * Runs the main window's stored state through a real configuration file in a temporary folder: the
 * revision mark, the MODE section, the window placement and the erasing of everything. Each step
 * opens a new store on the same path, so a value is seen later only if it was flushed to disk. The
 * usual path is to write raw texts with store(), build a model with startModel(), and then call
 * loadMode, which is a separate step because startModel() loads only the environment. Values that
 * are missing or unreadable fall back to a default or to a value passed in.
 */
#include "settings/config_file_store.h"
#include "settings/main_window_settings.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"
#include "settings/settings_support.h"

#include "common/temp_dir_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace tavy {
namespace {

using S = SettingId;

// Handed to checkNewRevision as the revision of the program now running; the same text is expected
// afterwards under SETUP/Revision.
constexpr std::string_view kRunning = "Rev2.56 2006/02/19";

// Every start opens the real file afresh, as the program does.
class MainWindowSettingsTest : public testing::Test {
protected:
    // Nothing here creates the TESSIL folder, so the first flush has to succeed without it.
    std::filesystem::path file() const { return dir.path() / "TESSIL" / "TAVY.conf"; }
    std::unique_ptr<ConfigFileStore> open() const {
        return std::make_unique<ConfigFileStore>(file());
    }
    // The environment as the dialog's creation loads it, from the file as it is now.
    std::unique_ptr<SettingsModel> startModel() {
        auto model = std::make_unique<SettingsModel>(
            deriveStartupSurvey(test::machineWith(1, 1, true)), sink);
        // The store made by open() lives only until the end of this statement, so loadAtStart has
        // to take all it needs during the call.
        loadAtStart(*model, *open());
        return model;
    }
    // Writes one raw text past the model, so tests can plant values that no control would produce.
    // The assertion ends only this helper: after a failed flush the calling test is marked as
    // failed but runs on.
    void store(const std::string& section, const std::string& name, const std::string& text) {
        auto key = open();
        key->writeText(section, name, text);
        ASSERT_EQ(key->flush(), std::nullopt);
    }

    test::TempDir dir;
    test::RecordingSink sink;
};

// checkNewRevision both answers and records: the call that returns true also stores the running
// revision, so the next one returns false even through a newly opened store. A different stored
// revision counts as new again, and so does an erased file.
TEST_F(MainWindowSettingsTest, revision_isNewAtFirstStart_storedOnce_andNewAgainAfterErase) {
    EXPECT_TRUE(checkNewRevision(*open(), kRunning));
    EXPECT_EQ(open()->readText("SETUP", "Revision"), "Rev2.56 2006/02/19");
    EXPECT_FALSE(checkNewRevision(*open(), kRunning));

    store("SETUP", "Revision", "Rev2.55 2005/01/01");
    EXPECT_TRUE(checkNewRevision(*open(), kRunning));
    EXPECT_FALSE(checkNewRevision(*open(), kRunning));

    auto model = startModel();
    ASSERT_TRUE(eraseSettings(*model, *open(), sink));
    EXPECT_TRUE(checkNewRevision(*open(), kRunning));
}

// The controls are first moved away from the values expected after loading, which proves that
// loadMode overwrites them even when the MODE section is absent. The speed is the exception to the
// fixed defaults: without MODE/ToneSpd it follows ENV/ToneSpd, here 120 and not 50.
TEST_F(MainWindowSettingsTest,
       modeWithNothingStored_takesTheStoredDefaults_andTheEnvironmentSpeed) {
    store("ENV", "ToneSpd", "120");
    auto model = startModel();
    EXPECT_EQ(model->value(S::RMode), 1); // the control's initial state
    model->setValue(S::AMode, 0);
    model->setValue(S::LMode, 1);
    model->setText(S::DataFile, "SAMPLE1.TVY");

    loadMode(*model, *open());
    EXPECT_EQ(model->value(S::ToneSpdExe), 120);
    EXPECT_EQ(model->value(S::SMode), 0);
    EXPECT_EQ(model->value(S::RMode), 0); // ear training, not the control's initial 1
    EXPECT_EQ(model->value(S::JMode), 0);
    EXPECT_EQ(model->value(S::AMode), 1);
    for (S flag : {S::NMode, S::XMode, S::YMode, S::LMode})
        EXPECT_EQ(model->value(flag), 0);
    EXPECT_EQ(model->text(S::DataFile), "");
}

// One raw text under MODE and the value its control ends up with. The stored name and the control
// can differ: ToneSpd in MODE belongs to ToneSpdExe.
struct StoredValueCase {
    const char* name;
    const char* text;
    S control;
    int shown;
};

class StoredModeValueTest : public MainWindowSettingsTest,
                            public testing::WithParamInterface<StoredValueCase> {};

// A stored text passes two stages. One that is no whole number is replaced by the default, so
// "fast" gives speed 50 and RMode "1.5" gives 0. A number then follows its control's rule: speed
// 1000 is cut to 500, RMode 12 becomes the last entry, 7, RMode -1 stays as no choice, and NMode 7
// counts as ticked.
TEST_P(StoredModeValueTest, isTakenAsTheControlTakesIt) {
    const StoredValueCase& c = GetParam();
    store("MODE", c.name, c.text);
    auto model = startModel();
    loadMode(*model, *open());
    EXPECT_EQ(model->value(c.control), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredModeValueTest,
                         testing::Values(StoredValueCase{"ToneSpd", "1000", S::ToneSpdExe, 500},
                                         StoredValueCase{"ToneSpd", "2", S::ToneSpdExe, 5},
                                         StoredValueCase{"ToneSpd", "fast", S::ToneSpdExe, 50},
                                         StoredValueCase{"ToneSpd", "75", S::ToneSpdExe, 75},
                                         StoredValueCase{"RMode", "12", S::RMode, 7},
                                         StoredValueCase{"RMode", "-1", S::RMode, -1},
                                         StoredValueCase{"RMode", "4", S::RMode, 4},
                                         StoredValueCase{"RMode", "1.5", S::RMode, 0},
                                         StoredValueCase{"SMode", "3", S::SMode, 1},
                                         StoredValueCase{"JMode", "1", S::JMode, 1},
                                         StoredValueCase{"AMode", "0", S::AMode, 0},
                                         StoredValueCase{"AMode", "x", S::AMode, 1},
                                         StoredValueCase{"NMode", "7", S::NMode, 1},
                                         StoredValueCase{"LMode", "1", S::LMode, 1}));

// Most values differ from what loadMode assumes for a missing entry, so one lost on the way would
// show. The file name carries spaces, quotes and Japanese characters to test the escaping, and
// KeepMod must survive because writing MODE may not disturb other sections.
TEST_F(MainWindowSettingsTest, mode_roundTripsThroughTheFile_besideTheEnvironment) {
    store("ENV", "KeepMod", "1");
    auto model = startModel();
    model->setValue(S::ToneSpdExe, 180);
    model->setValue(S::SMode, 1);
    model->setValue(S::RMode, 6);
    model->setValue(S::JMode, 1);
    model->setValue(S::AMode, 0);
    model->setValue(S::XMode, 1);
    model->setValue(S::YMode, 1);
    model->setText(S::DataFile, "/home/ham/練習 \"1\".tvy");
    {
        auto key = open();
        writeMode(*model, *key);
        ASSERT_EQ(key->flush(), std::nullopt);
    }
    EXPECT_EQ(open()->readText("MODE", "ToneSpd"), "180");
    EXPECT_EQ(open()->readText("MODE", "AMode"), "0");
    EXPECT_EQ(open()->readText("ENV", "KeepMod"), "1");

    auto next = startModel();
    loadMode(*next, *open());
    for (S id : {S::ToneSpdExe, S::SMode, S::RMode, S::JMode, S::AMode, S::NMode, S::XMode,
                 S::YMode, S::LMode})
        EXPECT_EQ(next->value(id), model->value(id)) << settingSpec(id).name;
    EXPECT_EQ(next->text(S::DataFile), "/home/ham/練習 \"1\".tvy");
}

// The fallback works field by field: only Top is replaced by 300, while Width keeps 634 because
// "wide" is not a number, and Left and Height keep the present values because nothing is stored.
TEST_F(MainWindowSettingsTest, window_readsEachMissingValueAsThePresentOne) {
    const WindowPlacement present{10, 20, 634, 478};
    EXPECT_EQ(readWindow(*open(), present), present);
    store("Window", "Top", "300");
    store("Window", "Width", "wide");
    EXPECT_EQ(readWindow(*open(), present), (WindowPlacement{10, 300, 634, 478}));
}

// A negative Left is a valid position and must come back unchanged.
TEST_F(MainWindowSettingsTest, window_roundTrips_andWithoutPositionKeepsOnlyTheSize) {
    {
        auto key = open();
        writeWindow(*key, {-40, 25, 800, 600}, true);
        ASSERT_EQ(key->flush(), std::nullopt);
    }
    EXPECT_EQ(readWindow(*open(), {}), (WindowPlacement{-40, 25, 800, 600}));

    // Without this, Left and Top from the first half would still be in the file and the check for
    // their absence would fail.
    std::filesystem::remove(file());
    {
        auto key = open();
        writeWindow(*key, {-40, 25, 900, 700}, false);
        ASSERT_EQ(key->flush(), std::nullopt);
    }
    // With the last argument false the position is not written at all, so the reader takes 1 and 2
    // from the present placement and only the size from the file.
    EXPECT_EQ(open()->readText("Window", "Left"), std::nullopt);
    EXPECT_EQ(open()->readText("Window", "Top"), std::nullopt);
    EXPECT_EQ(readWindow(*open(), {1, 2, 3, 4}), (WindowPlacement{1, 2, 900, 700}));
}

// Erasing acts on the file and, in the running model, on KeepMod alone. The old model therefore
// still holds speed 90, while a model started afterwards finds nothing stored and begins at 50.
TEST_F(MainWindowSettingsTest, eraseThenRestart_startsWithTheDefaults_andShowsTheDocumentAgain) {
    store("ENV", "KeepMod", "1");
    store("ENV", "ToneSpd", "90");
    store("MODE", "RMode", "5");
    store("Window", "Width", "999");
    // Stores the revision first, so that the later true answer can only be the result of erasing.
    ASSERT_TRUE(checkNewRevision(*open(), kRunning));
    auto model = startModel();
    ASSERT_TRUE(eraseSettings(*model, *open(), sink));
    EXPECT_EQ(model->value(S::KeepMod), 0);  // the closing program does not write MODE again
    EXPECT_EQ(model->value(S::ToneSpd), 90); // the values in force stay

    auto next = startModel();
    EXPECT_TRUE(checkNewRevision(*open(), kRunning));
    EXPECT_EQ(next->value(S::KeepMod), 0);
    EXPECT_EQ(next->value(S::ToneSpd), 50);
    loadMode(*next, *open());
    EXPECT_EQ(next->value(S::RMode), 0);
    EXPECT_EQ(readWindow(*open(), {0, 0, 634, 478}).Width, 634);
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
} // namespace tavy
