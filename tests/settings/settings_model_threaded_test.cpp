#include "settings/settings_model.h"
#include "settings/settings_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tavy {
namespace {

using S = SettingId;

// The practice thread reads the group settings and a keyboard memory while the dialog changes
// them: every read sees a whole value that was set, never a torn one.
TEST(SettingsModelThreadedTest, practiceThreadReads_whileTheDialogChangesValues) {
    test::RecordingSink sink;
    SettingsModel model(deriveStartupSurvey(test::machineWith(0, 1, true)), sink);
    const std::string long_memory(200, 'Q');
    std::atomic<bool> done{false};
    std::atomic<int> bad_reads{0};

    std::thread practice([&] {
        while (!done.load()) {
            const int count = model.value(S::RndCount);
            if (count != 5 && count != 9) ++bad_reads;
            const std::string memory = model.text(S::KbdMem1);
            if (memory != "HR HR [BT] " && memory != long_memory) ++bad_reads;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        model.setValue(S::RndCount, i % 2 ? 9 : 5);
        model.setText(S::KbdMem1, i % 2 ? long_memory : std::string("HR HR [BT] "));
    }
    done = true;
    practice.join();
    EXPECT_EQ(bad_reads.load(), 0);
}

} // namespace
} // namespace tavy
