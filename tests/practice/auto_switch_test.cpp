// The automatic alphabet switch as a table of (state, byte) -> (state, switch).

#include "practice/auto_switch.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

using S = AutoSwitchState;
using A = AlphabetSwitch;

constexpr std::uint8_t kHo = 0xCE, kRe = 0xDA, kRa = 0xD7, kTa = 0xC0, kKa = 0xB6;

struct Row {
    S state;
    std::uint8_t c;
    S next;
    A action;
};

TEST(AutoSwitch, followsTheTable) {
    const Row rows[] = {
        // "[" starts a sequence from anywhere, itself included.
        {S::Idle, '[', S::Bracket, A::None},
        {S::HoRe, '[', S::Bracket, A::None},
        {S::Bracket, '[', S::Bracket, A::None},
        // [ﾎﾚ] to Wabun.
        {S::Bracket, kHo, S::Ho, A::None},
        {S::Ho, kRe, S::HoRe, A::None},
        {S::HoRe, ']', S::Idle, A::ToWabun},
        // [BT] and [ﾗﾀ] to Latin, in any mix of the two alphabets' letters.
        {S::Bracket, 'B', S::B, A::None},
        {S::Bracket, kRa, S::B, A::None},
        {S::B, 'T', S::BT, A::None},
        {S::B, kTa, S::BT, A::None},
        {S::BT, ']', S::Idle, A::ToLatin},
        // A letter out of its place breaks the sequence.
        {S::Idle, kHo, S::Idle, A::None},
        {S::Idle, 'B', S::Idle, A::None},
        {S::Bracket, kRe, S::Idle, A::None},
        {S::Bracket, 'T', S::Idle, A::None},
        {S::Ho, 'T', S::Idle, A::None},
        {S::B, kRe, S::Idle, A::None},
        {S::Ho, ']', S::Idle, A::None},
        {S::B, ']', S::Idle, A::None},
        {S::Bracket, ']', S::Idle, A::None},
        {S::HoRe, kKa, S::Idle, A::None},
        {S::BT, ' ', S::Idle, A::None},
        {S::BT, 'T', S::Idle, A::None},
        {S::Idle, ']', S::Idle, A::None},
        // Lower case is not the prosign.
        {S::Bracket, 'b', S::Idle, A::None},
    };
    for (const Row& r : rows) {
        const AutoSwitchStep step = nextAutoSwitch(r.state, r.c);
        EXPECT_EQ(step.state, r.next) << static_cast<int>(r.state) << " + " << int{r.c};
        EXPECT_EQ(step.action, r.action) << static_cast<int>(r.state) << " + " << int{r.c};
    }
}

} // namespace
} // namespace tavy
