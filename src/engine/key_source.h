#pragma once
// A source of key contacts for send practice: the keyboard, a joystick, or a serial port.

#include <cstdint>

namespace tavy {

class KeyEdgeSource;

constexpr int KEY_DOT = 1;  // dot paddle or straight key
constexpr int KEY_DASH = 2; // dash paddle

class KeySource {
public:
    virtual ~KeySource() = default;
    // Timer thread, every 10 ms: the contacts closed now (KEY_DOT | KEY_DASH), 0 when none or when
    // the source cannot be read. Must not allocate, lock or block.
    virtual int readKey() noexcept = 0;
    // The same contacts reported at each change as it happens, when this source can; nullptr when
    // it is only sampled.
    virtual KeyEdgeSource* edgeSource() noexcept { return nullptr; }
};

} // namespace tavy
