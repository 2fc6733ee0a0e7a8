/*
 * Converts between the practice's single-byte characters and Unicode in both directions. Display
 * goes through a table of UTF-8 texts indexed by byte, while the way back is computed from code
 * point ranges, so both sides must agree on the same ranges and on the two kana that borrow ASCII
 * codes. Whole lines are converted back character by character, with code page 932 as the
 * fallback.
 */
#include "platform/cp932_single_byte.h"

#include "platform/cp932_codec.h"
#include "platform/utf8_decode.h"

#include <array>

namespace tavy {

namespace {

constexpr char32_t kHalfWidthFirst = 0xFF61; // ｡, byte 0xA1
constexpr char32_t kHalfWidthLast = 0xFF9F;  // ﾟ, byte 0xDF
constexpr char32_t kKatakanaWi = 0x30F0;     // ヰ
constexpr char32_t kKatakanaWe = 0x30F1;     // ヱ
constexpr std::uint8_t kWiByte = 0x60;
constexpr std::uint8_t kWeByte = 0x7E;

// For example 0x30F0 takes the three-byte branch and becomes 0xE3 0x83 0xB0.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The shown text of every byte, built once.
const std::array<std::string, 256>& shownTexts() {
    // Built on first use and kept as a static, so the views singleByteText returns stay valid
    // after the call.
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> t;
        for (int c = 0x20; c <= 0x7E; ++c)
            appendUtf8(t[c], static_cast<char32_t>(c));
        // The ASCII loop has already stored the grave accent here, and appendUtf8 only appends.
        t[kWiByte].clear();
        appendUtf8(t[kWiByte], kKatakanaWi);
        t[kWeByte].clear();
        appendUtf8(t[kWeByte], kKatakanaWe);
        for (int c = 0xA1; c <= 0xDF; ++c) {
            appendUtf8(t[c], kHalfWidthFirst + static_cast<char32_t>(c - 0xA1));
        }
        return t;
    }();
    return texts;
}

} // namespace

std::string_view singleByteText(std::uint8_t c) {
    return shownTexts()[c];
}

std::optional<std::uint8_t> singleByteOf(char32_t code_point) {
    if (code_point >= 0x20 && code_point <= 0x7E) return static_cast<std::uint8_t>(code_point);
    // Both ranges run in the same order, so an offset is enough: U+FF71 is 0x10 past the first and
    // gives 0xB1.
    if (code_point >= kHalfWidthFirst && code_point <= kHalfWidthLast) {
        return static_cast<std::uint8_t>(0xA1 + (code_point - kHalfWidthFirst));
    }
    if (code_point == kKatakanaWi) return kWiByte;
    if (code_point == kKatakanaWe) return kWeByte;
    return std::nullopt;
}

std::string practiceBytesFromDisplay(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const Utf8Char d = decodeUtf8(utf8, pos);
        if (d.code_point) {
            // The single byte is tried first because code page 932 also has double-byte forms for
            // ヰ and ヱ, which would otherwise be used.
            if (const auto single = singleByteOf(*d.code_point)) {
                bytes += static_cast<char>(*single);
            } else if (const auto wide = encodeCp932(utf8.substr(pos, d.length))) {
                bytes += *wide;
            }
        }
        pos += d.length;
    }
    return bytes;
}

} // namespace tavy
