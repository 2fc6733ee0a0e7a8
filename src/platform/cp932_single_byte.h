#pragma once
// The single-byte characters the practice sends and shows: ASCII 0x20-0x7E and the half-width
// katakana 0xA1-0xDF (U+FF61-U+FF9F). The kana ヰ and ヱ have no half-width form; they travel as
// the bytes 0x60 and 0x7E, which the practice display shows as the full-width ヰ and ヱ.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavy {

// The UTF-8 text the practice display shows for a character byte; empty for a byte that is no
// character (controls, 0x7F-0xA0, 0xE0-0xFF).
std::string_view singleByteText(std::uint8_t c);

// The character byte of a Unicode character: ASCII, a half-width katakana, ヰ as 0x60, ヱ as 0x7E
// (the grave accent and the tilde themselves also give 0x60 and 0x7E). std::nullopt for any other.
std::optional<std::uint8_t> singleByteOf(char32_t code_point);

// The practice text of lines the practice display has shown (the repeat copy): every character with
// a single byte becomes that byte, so a shown ヰ plays as ヰ again; any other character keeps its
// code-page-932 form, and one without that is left out, as are malformed UTF-8 bytes.
std::string practiceBytesFromDisplay(std::string_view utf8);

} // namespace tavy
