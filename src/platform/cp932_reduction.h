#pragma once
// Code page 932 (Shift-JIS) byte classes and the reduction of a double-byte character to its
// single-byte form, as the data-file player needs them: a full-width letter is played as its ASCII
// letter, a full-width or hiragana kana as its half-width katakana.

#include <cstdint>
#include <optional>

namespace tavy {

// The first byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
constexpr bool isCp932LeadByte(std::uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The second byte of a double-byte character: 0x40-0x7E or 0x80-0xFC.
constexpr bool isCp932TrailByte(std::uint8_t c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// The single byte a double-byte character (lead byte * 256 + trail byte) reduces to:
// - the ideographic space and the full-width forms of ASCII become the ASCII byte 0x20-0x7E
//   (lower-case letters stay lower case);
// - katakana ァ..ヶ and hiragana ぁ..ん become half-width katakana: small kana stay small
//   (ァ → ｧ), voiced and semi-voiced kana lose their mark (ガ → ｶ, パ → ﾊ), ヮ → ﾜ, ヴ → ｳ,
//   ヵ → ｶ, ヶ → ｹ, and the old kana ヰ/ゐ → ｲ, ヱ/ゑ → ｴ;
// - 。「」、・ー゛゜ become ｡｢｣､･ｰﾞﾟ.
// std::nullopt for every other character (kanji, Greek, box drawing ...), which has no single-byte
// form.
std::optional<std::uint8_t> reduceToSingleByte(std::uint16_t double_byte);

} // namespace tavy
