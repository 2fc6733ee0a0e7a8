// The device-list entry text: what the lists write is what GetJoyId reads back.

#include "platform/device_entry.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

TEST(DeviceEntry, writesTheNumberRightAlignedInTwoPlaces_andReadsItBack) {
    struct Case {
        int number;
        const char* name;
        const char* entry;
    };
    for (const Case c : {Case{0, "Gamepad", " 0:Gamepad"}, Case{7, "", " 7:"},
                         Case{12, "Pad", "12:Pad"}, Case{123, "パッド", "123:パッド"}}) {
        // Two places are the least width, not a fixed one: 0 is padded to " 0", but 123 moves the
        // colon to the fourth place.
        EXPECT_EQ(deviceEntry(c.number, c.name), c.entry);
        EXPECT_EQ(deviceNumberOfEntry(c.entry), c.number) << '"' << c.entry << '"';
    }
}

// 0 is a valid number, so failure needs -1. "  3:Pad" has one blank too many, and " 5" lacks the
// colon.
TEST(DeviceEntry, anEntryWithoutItsNumberReadsAsMinusOne) {
    for (const char* entry :
         {"（デバイス未検出）", "", "  3:Pad", " x:Pad", " 4 Pad", " 5", "(Default)"})
        EXPECT_EQ(deviceNumberOfEntry(entry), -1) << '"' << entry << '"';
}

} // namespace
} // namespace tavy
