#pragma once
// The key of a scripted send practice: contact bits set by the script's timed changes (on the
// clock's actions, or on tavy-cli's main thread in real time) and read by the decoder's timer.

#include "engine/key_source.h"

#include <atomic>

namespace tavy {

class ScriptedKey final : public KeySource {
public:
    // Any thread.
    void press(int bits) noexcept { m_bits.store(bits, std::memory_order_release); }
    // Timer thread.
    int readKey() noexcept override { return m_bits.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_bits{0};
};

} // namespace tavy
