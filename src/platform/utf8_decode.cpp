/*
 * Decodes one UTF-8 sequence: the lead byte sets the length and the smallest code point allowed,
 * and each following byte adds six bits.
 */
#include "platform/utf8_decode.h"

#include <cstdint>

namespace tavy {

Utf8Char decodeUtf8(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<std::uint8_t>(s[pos]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min_cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min_cp = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min_cp = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min_cp = 0x10000;
    } else {
        return {std::nullopt, 1};
    }
    // Subtracting from the size cannot wrap, because pos lies inside s.
    if (s.size() - pos < length) return {std::nullopt, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<std::uint8_t>(s[pos + k]);
        if ((b & 0xC0) != 0x80) return {std::nullopt, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, and are rejected as overlong.
    if (cp < min_cp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {std::nullopt, 1};
    return {cp, length};
}

} // namespace tavy
