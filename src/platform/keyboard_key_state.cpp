/*
 * Keeps a mask of held modifier keys and folds it into two contacts, dot and dash. Key events,
 * loss of focus and scripted contacts each swap the mask atomically and pass its old and new
 * values to change, which reports an edge only when the contacts differ; readKey derives the
 * contacts from the same mask on demand.
 */
#include "platform/keyboard_key_state.h"

namespace tavy {

namespace {

constexpr std::uint32_t bit(ModifierKey key) {
    return 1u << static_cast<unsigned>(key);
}

constexpr std::uint32_t kDotKeys = bit(ModifierKey::ShiftLeft) | bit(ModifierKey::ShiftRight) |
                                   bit(ModifierKey::AltLeft) | bit(ModifierKey::AltRight);
constexpr std::uint32_t kDashKeys = bit(ModifierKey::CtrlLeft) | bit(ModifierKey::CtrlRight);

int contactsOf(std::uint32_t down) {
    return ((down & kDotKeys) != 0 ? KEY_DOT : 0) | ((down & kDashKeys) != 0 ? KEY_DASH : 0);
}

} // namespace

std::optional<ModifierKey> modifierKeyOfKeysym(std::uint32_t keysym) noexcept {
    switch (keysym) {
    case 0xffe1: return ModifierKey::ShiftLeft;  // Shift_L
    case 0xffe2: return ModifierKey::ShiftRight; // Shift_R
    case 0xffe3: return ModifierKey::CtrlLeft;   // Control_L
    case 0xffe4: return ModifierKey::CtrlRight;  // Control_R
    case 0xffe9: return ModifierKey::AltLeft;    // Alt_L
    case 0xffea: return ModifierKey::AltRight;   // Alt_R
    case 0xfe03: return ModifierKey::AltRight;   // ISO_Level3_Shift (AltGr)
    default: return std::nullopt;
    }
}

void KeyboardKeyState::change(std::uint32_t before, std::uint32_t after) noexcept {
    // Contacts are compared, not masks: with ShiftLeft down (mask 1), pressing ShiftRight gives
    // mask 3, still KEY_DOT, so nothing is reported.
    if (contactsOf(before) != contactsOf(after)) m_edges.report(contactsOf(after));
}

void KeyboardKeyState::keyEvent(ModifierKey key, bool down, bool auto_repeat) noexcept {
    if (auto_repeat) return;
    if (down) {
        const std::uint32_t before = m_down.fetch_or(bit(key), std::memory_order_relaxed);
        change(before, before | bit(key));
    } else {
        // Releasing a key that was not down, for example after focusLost, leaves the mask as it
        // was and reports nothing.
        const std::uint32_t before = m_down.fetch_and(~bit(key), std::memory_order_relaxed);
        change(before, before & ~bit(key));
    }
}

void KeyboardKeyState::focusLost() noexcept {
    change(m_down.exchange(0, std::memory_order_relaxed), 0);
}

void KeyboardKeyState::setContacts(int contacts) noexcept {
    std::uint32_t down = 0;
    if (contacts & KEY_DOT) down |= bit(ModifierKey::ShiftLeft);
    if (contacts & KEY_DASH) down |= bit(ModifierKey::CtrlLeft);
    // The whole mask is replaced, so keys held before are dropped; KEY_DASH alone gives mask 16.
    change(m_down.exchange(down, std::memory_order_relaxed), down);
}

int KeyboardKeyState::readKey() noexcept {
    return contactsOf(m_down.load(std::memory_order_relaxed));
}

} // namespace tavy
