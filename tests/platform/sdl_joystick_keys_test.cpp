/*
 * Checks how a chosen list entry becomes a joystick id, and what a survey and an opened key report
 * for that id. The fixture's virtual joystick serves the survey; the other tests need no device.
 */
#include "platform/sdl_joystick_keys.h"
#include "platform/virtual_joystick_support.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace tavy {
namespace {

TEST(GetJoyId, givesTheChosenEntrysId_notItsPosition) {
    const std::vector<std::string> entries{" 2:First pad", " 5:Second pad"};
    // Position 0 holds " 2:First pad", so the result is 2, the number before the colon.
    EXPECT_EQ(GetJoyId(2, entries, 0), 2);
    EXPECT_EQ(GetJoyId(2, entries, 1), 5);
}

TEST(GetJoyId, isMinusOne_withoutJoysticks_whateverTheListShows) {
    // The entry alone would give 2; the joystick count of 0 overrides it.
    EXPECT_EQ(GetJoyId(0, {" 2:Pad"}, 0), -1);
    EXPECT_EQ(GetJoyId(0, {"（デバイス未検出）"}, 0), -1);
}

TEST(GetJoyId, isMinusOne_whenNoEntryIsChosen) {
    EXPECT_EQ(GetJoyId(1, {" 0:Pad"}, 1), -1);
    EXPECT_EQ(GetJoyId(1, {" 0:Pad"}, -1), -1);
}

TEST_F(VirtualJoystick, survey_listsItWithItsIdAndName) {
    const std::vector<JoystickFinding> found = surveyJoysticks();
    ASSERT_GT(found.size(), static_cast<std::size_t>(index));
    const JoystickFinding& finding = found[static_cast<std::size_t>(index)];
    EXPECT_EQ(finding.id, index);
    EXPECT_TRUE(finding.answered);
    EXPECT_EQ(finding.name, SDL_JoystickNameForIndex(index));
}

TEST(SdlJoystickKeys, joystickThatCannotBeOpened_givesNoContacts) {
    // -1 is what GetJoyId gives when nothing is chosen.
    for (int id : {-1, 97}) {
        SdlJoystickKeys keys(id);
        keys.start();
        EXPECT_FALSE(keys.opened());
        EXPECT_EQ(keys.readKey(), 0);
    }
}

} // namespace
} // namespace tavy
