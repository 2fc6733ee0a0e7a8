/*
 * Folds text into comparable keys, so that the same character typed in different ways compares
 * equal. A code point becomes one or two single bytes or, having none, keeps its own value under a
 * flag bit; bracketed pairs are joined afterwards, on the folded keys. Keys travel with their byte
 * range in the source, which checkCharText needs to show a character that has no canonical form.
 * checkTextOfFile turns file bytes into the UTF-8 that splitCheckChars takes.
 */
#include "training/check_text.h"

#include "platform/cp932_codec.h"
#include "platform/cp932_single_byte.h"
#include "platform/utf8_decode.h"

#include <array>
#include <optional>

namespace tavy {

namespace {

constexpr std::uint32_t kSpace = 0x20;
// Keys beyond the single bytes: a prosign holds its two bytes, any other character its code point.
constexpr std::uint32_t kProsignKey = 0x01000000;
// Code points end at 0x10FFFF, below both flag bits, so the three sorts of key cannot collide.
constexpr std::uint32_t kOtherKey = 0x02000000;
constexpr std::uint8_t kVoicedMark = 0xDE;     // ﾞ
constexpr std::uint8_t kSemiVoicedMark = 0xDF; // ﾟ

// The full-width katakana in the order of the half-width ones from ｦ (0xA6) to ﾝ (0xDD).
constexpr std::u32string_view kKatakanaOfHalfWidth =
    U"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモ"
    U"ヤユヨラリルレロワン";
constexpr std::u32string_view kVoiced = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
constexpr std::u32string_view kSemiVoiced = U"パピプペポ";

// Small kana as the full ones: ｧ..ｫ, ｬ..ｮ, ｯ.
std::uint8_t fullKana(std::uint8_t b) {
    // Small and full kana run in the same order, so the offset carries over: ｨ (0xA8) gives 0xB1 +
    // 1 = 0xB2, ｲ.
    if (b >= 0xA7 && b <= 0xAB) return static_cast<std::uint8_t>(0xB1 + (b - 0xA7)); // ｱ..ｵ
    if (b >= 0xAC && b <= 0xAE) return static_cast<std::uint8_t>(0xD4 + (b - 0xAC)); // ﾔ..ﾖ
    if (b == 0xAF) return 0xC2;                                                      // ﾂ
    return b;
}

// The canonical bytes of one code point (one, or two for a voiced kana); empty when it has none.
struct Canonical {
    std::array<std::uint8_t, 2> bytes{};
    int count = 0;
    // Room for two bytes and no check: a caller must not add a third.
    void add(std::uint8_t b) { bytes[static_cast<std::size_t>(count++)] = b; }
};

// The foldings build on each other, so their order matters: full-width "ａ" (U+FF41) first becomes
// "a" and then "A", and hiragana becomes katakana before the tables below are searched.
Canonical canonicalBytes(char32_t cp) {
    Canonical out;
    if (cp == U'\t' || cp == U'\r' || cp == U'\n' || cp == 0x3000) cp = U' ';
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;                     // full-width ASCII
    if (cp >= U'a' && cp <= U'z') cp -= 0x20;                           // upper case
    if ((cp >= 0x3041 && cp <= 0x3096) || cp == 0x309D || cp == 0x309E) // hiragana
        cp += 0x60;
    switch (cp) {
    case 0x3099:
    case 0x309B: out.add(kVoicedMark); return out;
    case 0x309A:
    case 0x309C: out.add(kSemiVoicedMark); return out;
    case 0x3001: out.add(0xA4); return out; // 、
    case 0x3002: out.add(0xA1); return out; // 。
    case 0x300C: out.add(0xA2); return out; // 「
    case 0x300D: out.add(0xA3); return out; // 」
    case 0x30FB: out.add(0xA5); return out; // ・
    case 0x30F0: out.add(0x60); return out; // ヰ
    case 0x30F1: out.add(0x7E); return out; // ヱ
    case 0x30EE: out.add(0xDC); return out; // ヮ
    case 0x30F5: out.add(0xB6); return out; // ヵ
    case 0x30F6: out.add(0xB9); return out; // ヶ
    case 0x30F4:
        out.add(0xB3);
        out.add(kVoicedMark);
        return out; // ヴ
    case 0x30F7:
        out.add(0xDC);
        out.add(kVoicedMark);
        return out; // ヷ
    case 0x30F8:
        out.add(0x60);
        out.add(kVoicedMark);
        return out; // ヸ
    case 0x30F9:
        out.add(0x7E);
        out.add(kVoicedMark);
        return out; // ヹ
    case 0x30FA:
        out.add(0xA6);
        out.add(kVoicedMark);
        return out; // ヺ
    default: break;
    }
    // Unicode puts a voiced kana right after its base: ガ (U+30AC) less 1 is カ, so the result is
    // 0xB6, 0xDE. The base is a plain kana, so the recursion ends after one level.
    if (kVoiced.find(cp) != std::u32string_view::npos) {
        const auto base = canonicalBytes(cp - 1);
        out.add(base.bytes[0]);
        out.add(kVoicedMark);
        return out;
    }
    // The ha row runs plain, voiced, semi-voiced, hence 2 back: パ (U+30D1) to ハ (U+30CF).
    if (kSemiVoiced.find(cp) != std::u32string_view::npos) {
        const auto base = canonicalBytes(cp - 2);
        out.add(base.bytes[0]);
        out.add(kSemiVoicedMark);
        return out;
    }
    // The index is the distance from 0xA6: カ stands at 16, giving 0xB6.
    if (const auto at = kKatakanaOfHalfWidth.find(cp); at != std::u32string_view::npos) {
        out.add(fullKana(static_cast<std::uint8_t>(0xA6 + at)));
        return out;
    }
    // Small kana that arrive already half-width are made full here. Without a single byte the
    // count stays 0, which tells the caller to use the code point.
    if (const auto single = singleByteOf(cp)) out.add(fullKana(*single));
    return out;
}

// Keys under 0x100 fit the two byte fields of a prosign key. Refusing brackets lets "[[BT]" keep
// its first bracket as a character and still join the rest.
bool isProsignPart(std::uint32_t key) {
    return key < 0x100 && key != kSpace && key != '[' && key != ']';
}

// "[" X Y "]" becomes one character.
std::vector<CheckChar> joinProsigns(std::vector<CheckChar> chars) {
    std::vector<CheckChar> out;
    out.reserve(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // Exactly two keys must stand between the brackets: "[SOS]" stays five characters.
        if (chars[i].key == '[' && i + 3 < chars.size() && isProsignPart(chars[i + 1].key) &&
            isProsignPart(chars[i + 2].key) && chars[i + 3].key == ']') {
            // "[BT]" gives 0x01004254, and its range runs from the opening bracket to the closing
            // one.
            const std::uint32_t key = kProsignKey | (chars[i + 1].key << 8) | chars[i + 2].key;
            out.push_back({key, chars[i].begin, chars[i + 3].end});
            i += 3;
        } else {
            out.push_back(chars[i]);
        }
    }
    return out;
}

} // namespace

std::string checkTextOfFile(std::string bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char d = decodeUtf8(bytes, at);
        // One undecodable sequence anywhere sends the whole file, from its first byte, through the
        // code page; plain ASCII passes as UTF-8.
        if (!d.code_point) return decodeCp932(bytes);
        at += d.length;
    }
    return bytes;
}

std::vector<CheckChar> splitCheckChars(std::string_view utf8) {
    std::vector<CheckChar> chars;
    bool line_start = true;
    bool marker_line = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Char d = decodeUtf8(utf8, at);
        const std::size_t begin = at;
        at += d.length;
        if (!d.code_point) continue;
        const char32_t cp = *d.code_point;
        // The newline ends a marker line before the skip below is tested, so it still counts as
        // white space between its neighbours.
        if (cp == U'\n') {
            line_start = true;
            marker_line = false;
        } else if (line_start) {
            line_start = false;
            marker_line = cp == U';';
        }
        if (marker_line || cp == U'\\' || cp == U'^' || cp == 0xFEFF) continue;
        const Canonical canonical = canonicalBytes(cp);
        if (canonical.count == 0) {
            chars.push_back({kOtherKey | cp, begin, at});
            continue;
        }
        // Both halves of a voiced kana get the same source range.
        for (int i = 0; i < canonical.count; ++i) {
            const std::uint32_t key = canonical.bytes[static_cast<std::size_t>(i)];
            // Drops leading spaces and all but the first of a run; at most one can then be left at
            // the end, so a single pop below is enough.
            if (key == kSpace && (chars.empty() || chars.back().key == kSpace)) continue;
            chars.push_back({key, begin, at});
        }
    }
    if (!chars.empty() && chars.back().key == kSpace) chars.pop_back();
    return joinProsigns(std::move(chars));
}

bool isCheckSpace(std::uint32_t key) {
    return key == kSpace;
}

// `source` must be the text that was split, since the byte range is applied to it as it stands.
std::string checkCharText(const CheckChar& c, std::string_view source) {
    const std::uint32_t key = c.key;
    if (key < 0x100) return std::string(singleByteText(static_cast<std::uint8_t>(key)));
    if ((key & kProsignKey) != 0) {
        return "[" + std::string(singleByteText(static_cast<std::uint8_t>((key >> 8) & 0xFF))) +
               std::string(singleByteText(static_cast<std::uint8_t>(key & 0xFF))) + "]";
    }
    return std::string(source.substr(c.begin, c.end - c.begin));
}

} // namespace tavy
