#include "platform/keyboard_key_state.h"

#include "engine/key_edge.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavy {
namespace {

using K = ModifierKey;

TEST(KeyboardKeyState, eachModifierClosesItsContact) {
    struct Case {
        K key;
        int contacts;
    };
    for (const Case c :
         {Case{K::ShiftLeft, KEY_DOT}, Case{K::ShiftRight, KEY_DOT}, Case{K::AltLeft, KEY_DOT},
          Case{K::AltRight, KEY_DOT}, Case{K::CtrlLeft, KEY_DASH}, Case{K::CtrlRight, KEY_DASH}}) {
        KeyboardKeyState keys;
        keys.keyEvent(c.key, true, false);
        EXPECT_EQ(keys.readKey(), c.contacts) << static_cast<int>(c.key);
        keys.keyEvent(c.key, false, false);
        EXPECT_EQ(keys.readKey(), 0) << static_cast<int>(c.key);
    }
}

TEST(KeyboardKeyState, bothContacts_whenShiftAndCtrlAreHeld) {
    KeyboardKeyState keys;
    keys.keyEvent(K::ShiftLeft, true, false);
    keys.keyEvent(K::CtrlRight, true, false);
    EXPECT_EQ(keys.readKey(), KEY_DOT | KEY_DASH);
}

TEST(KeyboardKeyState, dotStaysClosed_whileAnotherDotKeyIsStillHeld) {
    KeyboardKeyState keys;
    keys.keyEvent(K::ShiftLeft, true, false);
    keys.keyEvent(K::AltLeft, true, false);
    keys.keyEvent(K::ShiftLeft, false, false);
    EXPECT_EQ(keys.readKey(), KEY_DOT);
    keys.keyEvent(K::AltLeft, false, false);
    EXPECT_EQ(keys.readKey(), 0);
}

TEST(KeyboardKeyState, autoRepeatedEvents_changeNothing) {
    KeyboardKeyState keys;
    keys.keyEvent(K::CtrlLeft, true, false);
    keys.keyEvent(K::CtrlLeft, false, true); // the repeat's release: the key is still held
    EXPECT_EQ(keys.readKey(), KEY_DASH);
    keys.keyEvent(K::CtrlLeft, false, false);
    keys.keyEvent(K::CtrlLeft, true, true); // a stray repeat after the release
    EXPECT_EQ(keys.readKey(), 0);
}

TEST(KeyboardKeyState, losingTheFocus_releasesEveryKey) {
    KeyboardKeyState keys;
    keys.keyEvent(K::ShiftRight, true, false);
    keys.keyEvent(K::CtrlLeft, true, false);
    keys.focusLost();
    EXPECT_EQ(keys.readKey(), 0);
}

TEST(KeyboardKeyState, scriptedContacts_replaceTheKeysHeld) {
    KeyboardKeyState keys;
    for (int contacts : {KEY_DOT, KEY_DASH, KEY_DOT | KEY_DASH, 0}) {
        keys.setContacts(contacts);
        EXPECT_EQ(keys.readKey(), contacts);
    }
}

TEST(KeyboardKeyState, keysymsOfTheModifiers_mapToTheirKeys) {
    struct Case {
        std::uint32_t keysym;
        std::optional<K> key;
    };
    for (const Case& c :
         {Case{0xffe1, K::ShiftLeft}, Case{0xffe2, K::ShiftRight}, Case{0xffe3, K::CtrlLeft},
          Case{0xffe4, K::CtrlRight}, Case{0xffe9, K::AltLeft}, Case{0xffea, K::AltRight},
          Case{0xfe03, K::AltRight}, Case{'a', std::nullopt},
          Case{0xffe7, std::nullopt} /* Meta_L */, Case{0, std::nullopt}})
        EXPECT_EQ(modifierKeyOfKeysym(c.keysym), c.key) << std::hex << c.keysym;
}

// With edge reports started, a change of the contacts is reported once, as the key event makes
// it; a key whose contact another key already holds closed, an auto-repeat, and everything after
// the stop are not changes anyone hears.
TEST(KeyboardKeyState, edgeReports_oneForEachChangeOfTheContacts) {
    struct Lane final : KeyEdgeSink {
        void keyEdge(const KeyEdge& edge) noexcept override { contacts.push_back(edge.contacts); }
        std::vector<int> contacts;
    } lane;
    VirtualClock clock;
    KeyboardKeyState keys;
    KeyEdgeSource* source = keys.edgeSource();
    ASSERT_NE(source, nullptr);
    source->startEdges(lane, clock);
    keys.keyEvent(ModifierKey::ShiftLeft, true, false);  // dot
    keys.keyEvent(ModifierKey::AltRight, true, false);   // still the dot: no edge
    keys.keyEvent(ModifierKey::ShiftLeft, true, true);   // auto-repeat
    keys.keyEvent(ModifierKey::ShiftLeft, false, false); // Alt still holds the dot
    keys.keyEvent(ModifierKey::CtrlLeft, true, false);   // dot and dash
    keys.focusLost();                                    // both open
    keys.setContacts(KEY_DASH);                          // a scripted dash
    keys.setContacts(KEY_DASH);                          // no change
    source->stopEdges();
    keys.setContacts(0);
    EXPECT_EQ(lane.contacts, (std::vector<int>{KEY_DOT, KEY_DOT | KEY_DASH, 0, KEY_DASH}));
    EXPECT_EQ(source->contactsNow(), 0);
}

} // namespace
} // namespace tavy
