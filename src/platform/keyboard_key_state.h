#pragma once
// The keyboard as a Morse key: Shift or Alt is the dot contact (or the straight key), Ctrl the dash
// contact. The window (or tavy-cli's key script) reports key presses and releases; the decoder
// reads the contacts on its timer thread.
//
// The state is an atomic bit mask with one bit per physical key, so releasing the left Shift while
// the right one is held keeps the dot closed. Auto-repeated events are ignored and losing the focus
// releases everything: a key whose release the window never sees cannot stay down.
//
// With edge reports started (the instant side tone), each change of the contacts is also reported
// at once, from the key event itself.
//
// Thread contract: keyEvent, focusLost and setContacts on the thread that owns the key events (the
// GUI thread, or the script's driver); readKey on the timer thread. All are lock-free.
// startEdges and stopEdges on the practice thread.

#include "engine/key_edge.h"
#include "engine/key_edge_reporter.h"
#include "engine/key_source.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace tavy {

enum class ModifierKey : std::uint8_t {
    ShiftLeft,
    ShiftRight,
    AltLeft,
    AltRight,
    CtrlLeft,
    CtrlRight
};

// The modifier key of an X11 keysym (what Qt's nativeVirtualKey() gives on X11 and Wayland), or
// none. AltGr (ISO_Level3_Shift) counts as the right Alt.
std::optional<ModifierKey> modifierKeyOfKeysym(std::uint32_t keysym) noexcept;

class KeyboardKeyState final : public KeySource, private KeyEdgeSource {
public:
    void keyEvent(ModifierKey key, bool down, bool auto_repeat) noexcept;
    void focusLost() noexcept;
    // A scripted key: the contacts (KEY_DOT | KEY_DASH) as if their keys were held.
    void setContacts(int contacts) noexcept;

    int readKey() noexcept override;
    KeyEdgeSource* edgeSource() noexcept override { return this; }

private:
    void startEdges(KeyEdgeSink& lane, const Clock& clock) override { m_edges.start(lane, clock); }
    void stopEdges() noexcept override { m_edges.stop(); }
    int contactsNow() noexcept override { return readKey(); }
    // The new key mask; reports the contacts when they changed.
    void change(std::uint32_t before, std::uint32_t after) noexcept;

    std::atomic<std::uint32_t> m_down{0}; // bit per ModifierKey
    KeyEdgeReporter m_edges;
};

} // namespace tavy
