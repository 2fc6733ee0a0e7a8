#pragma once
// Where the timer callbacks post WM_SHOWCHAR: the character being shown in the practice memo.

#include "engine/clock.h"

#include <cstdint>

namespace tavy {

// The private window message of the practice display; wParam is a ShowChar value.
constexpr unsigned WM_SHOWCHAR = 1024 + 0x190; // WM_USER + 0x190 = 1424

// Special wParam values besides character codes.
namespace showchar {
constexpr std::uint32_t kNewLine = 10;
constexpr std::uint32_t kSpace = 32;
constexpr std::uint32_t kBracketOpen = 91;
constexpr std::uint32_t kWabunNow = 92; // '\': the alphabet is now Wabun
constexpr std::uint32_t kBracketClose = 93;
constexpr std::uint32_t kLatinNow = 94; // '^': the alphabet is now Latin
constexpr std::uint32_t kDash = 45;     // code display: one dash
constexpr std::uint32_t kDot = 0xFFA5;  // code display: one dot (half-width middle dot, sign-widened)
} // namespace showchar

class ShowCharSink {
public:
    virtual ~ShowCharSink() = default;
    // Called on the timer thread: must not allocate, lock or block. Posts are consumed in order.
    virtual void postShowChar(std::uint32_t w, TimeNs t) noexcept = 0;
};

} // namespace tavy
