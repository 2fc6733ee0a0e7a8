#include "cli/text_argument.h"

#include "platform/cp932_single_byte.h"

#include <cstdint>

namespace tavy {

namespace {

// Decodes one UTF-8 sequence at `pos`, advancing it; std::nullopt for a malformed sequence. Only
// the one-byte and three-byte forms can hold an accepted character, so the longer forms need no
// care beyond being refused.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<std::uint8_t>(s[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if ((lead & 0xF0) != 0xE0 || s.size() - pos < 3) return std::nullopt;
    const auto b1 = static_cast<std::uint8_t>(s[pos + 1]);
    const auto b2 = static_cast<std::uint8_t>(s[pos + 2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return std::nullopt;
    const auto cp = static_cast<char32_t>(((lead & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    if (cp < 0x800) return std::nullopt; // an overlong form could smuggle in a control byte
    pos += 3;
    return cp;
}

} // namespace

std::optional<std::string> textArgumentBytes(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = nextCodePoint(utf8, pos);
        if (!cp) return std::nullopt;
        if (*cp < 0x80) { // ASCII controls too: a line feed is a new line
            bytes.push_back(static_cast<char>(*cp));
            continue;
        }
        const auto byte = singleByteOf(*cp);
        if (!byte) return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

} // namespace tavy
