/*
 * Recognises the switching prosigns one byte at a time: the caller passes the returned state back
 * in with the next byte, and a switch comes out only with the closing bracket.
 */
#include "practice/auto_switch.h"

namespace tavy {

namespace {

// The half-width kana of the sequences.
constexpr std::uint8_t kKanaHo = 0xCE; // ﾎ
constexpr std::uint8_t kKanaRe = 0xDA; // ﾚ
constexpr std::uint8_t kKanaRa = 0xD7; // ﾗ
constexpr std::uint8_t kKanaTa = 0xC0; // ﾀ

} // namespace

AutoSwitchStep nextAutoSwitch(AutoSwitchState state, std::uint8_t c) {
    using S = AutoSwitchState;
    switch (c) {
    // A '[' starts afresh from any state, so "[B[BT]" still ends in ToLatin.
    case '[': return {S::Bracket, AlphabetSwitch::None};
    case kKanaHo:
        if (state == S::Bracket) return {S::Ho, AlphabetSwitch::None};
        break;
    case kKanaRe:
        if (state == S::Ho) return {S::HoRe, AlphabetSwitch::None};
        break;
    case 'B':
    case kKanaRa:
        if (state == S::Bracket) return {S::B, AlphabetSwitch::None};
        break;
    case 'T':
    case kKanaTa:
        if (state == S::B) return {S::BT, AlphabetSwitch::None};
        break;
    case ']':
        if (state == S::HoRe) return {S::Idle, AlphabetSwitch::ToWabun};
        if (state == S::BT) return {S::Idle, AlphabetSwitch::ToLatin};
        break;
    default: break;
    }
    // Every byte out of turn lands here and drops the whole sequence.
    return {S::Idle, AlphabetSwitch::None};
}

} // namespace tavy
