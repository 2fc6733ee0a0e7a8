#pragma once
// The automatic alphabet switch of the send path: with AMode on, the prosign "[ﾎﾚ]" sent unbroken
// switches to Wabun after it, and "[BT]" or "[ﾗﾀ]" to Latin. Any other character breaks the
// sequence. A pure transition function, so the practice thread keeps only the state.

#include <cstdint>

namespace tavy {

enum class AutoSwitchState {
    Idle,    // no sequence under way
    Bracket, // "["
    Ho,      // "[ﾎ"
    HoRe,    // "[ﾎﾚ"
    B,       // "[B" or "[ﾗ"
    BT,      // "[BT" or "[ﾗﾀ"
};

enum class AlphabetSwitch { None, ToWabun, ToLatin };

struct AutoSwitchStep {
    AutoSwitchState state;
    AlphabetSwitch action; // to queue after the character
};

// The next state after code-page-932 byte `c`, and the switch it completes.
AutoSwitchStep nextAutoSwitch(AutoSwitchState state, std::uint8_t c);

} // namespace tavy
