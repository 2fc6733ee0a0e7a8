#include "platform/cp932_reduction.h"

#include <algorithm>
#include <array>

namespace tavy {

namespace {

struct Reduction {
    std::uint16_t double_byte;
    std::uint8_t single_byte;
};

// Row 1 of the character set (0x8140-0x81FC) holds the full-width punctuation and the kana marks,
// in JIS order, not ASCII order; this lists the ones with a single-byte form, sorted by code.
constexpr std::array kPunctuation{
    Reduction{0x8140, 0x20}, // ideographic space
    Reduction{0x8141, 0xA4}, // 、 → ､
    Reduction{0x8142, 0xA1}, // 。 → ｡
    Reduction{0x8143, ','},
    Reduction{0x8144, '.'},
    Reduction{0x8145, 0xA5}, // ・ → ･
    Reduction{0x8146, ':'},
    Reduction{0x8147, ';'},
    Reduction{0x8148, '?'},
    Reduction{0x8149, '!'},
    Reduction{0x814A, 0xDE}, // ゛ → ﾞ
    Reduction{0x814B, 0xDF}, // ゜ → ﾟ
    Reduction{0x814F, '^'},
    Reduction{0x8150, '~'}, // ￣, the overline that stands in the tilde's place
    Reduction{0x8151, '_'},
    Reduction{0x815B, 0xB0}, // ー → ｰ
    Reduction{0x815E, '/'},
    Reduction{0x8162, '|'},
    Reduction{0x8165, '`'},  // ‘
    Reduction{0x8166, '\''}, // ’
    Reduction{0x8168, '"'},  // ”
    Reduction{0x8169, '('},
    Reduction{0x816A, ')'},
    Reduction{0x816D, '['},
    Reduction{0x816E, ']'},
    Reduction{0x816F, '{'},
    Reduction{0x8170, '}'},
    Reduction{0x8175, 0xA2}, // 「 → ｢
    Reduction{0x8176, 0xA3}, // 」 → ｣
    Reduction{0x817B, '+'},
    Reduction{0x817C, '-'},
    Reduction{0x8181, '='},
    Reduction{0x8183, '<'},
    Reduction{0x8184, '>'},
    Reduction{0x818F, '\\'}, // ￥, the yen sign that stands in the backslash's place
    Reduction{0x8190, '$'},
    Reduction{0x8193, '%'},
    Reduction{0x8194, '#'},
    Reduction{0x8195, '&'},
    Reduction{0x8196, '*'},
    Reduction{0x8197, '@'},
};

// Half-width forms of the kana in the order both syllabaries are coded: katakana ァ (0x8340) to ヶ
// (0x8396, skipping 0x837F, which is no character) and hiragana ぁ (0x829F) to ん (0x82F1), whose
// 83 kana are the first 83 of the same order.
constexpr std::array<std::uint8_t, 86> kKana{
    0xA7, 0xB1, 0xA8, 0xB2, 0xA9, 0xB3, 0xAA, 0xB4, 0xAB, 0xB5, // ァアィイゥウェエォオ
    0xB6, 0xB6, 0xB7, 0xB7, 0xB8, 0xB8, 0xB9, 0xB9, 0xBA, 0xBA, // カガキギクグケゲコゴ
    0xBB, 0xBB, 0xBC, 0xBC, 0xBD, 0xBD, 0xBE, 0xBE, 0xBF, 0xBF, // サザシジスズセゼソゾ
    0xC0, 0xC0, 0xC1, 0xC1, 0xAF, 0xC2, 0xC2, 0xC3, 0xC3, 0xC4, 0xC4, // タダチヂッツヅテデトド
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9,                                     // ナニヌネノ
    0xCA, 0xCA, 0xCA, 0xCB, 0xCB, 0xCB, 0xCC, 0xCC, 0xCC,             // ハバパヒビピフブプ
    0xCD, 0xCD, 0xCD, 0xCE, 0xCE, 0xCE,                               // ヘベペホボポ
    0xCF, 0xD0, 0xD1, 0xD2, 0xD3,                                     // マミムメモ
    0xAC, 0xD4, 0xAD, 0xD5, 0xAE, 0xD6,                               // ャヤュユョヨ
    0xD7, 0xD8, 0xD9, 0xDA, 0xDB,                                     // ラリルレロ
    0xDC, 0xDC, 0xB2, 0xB4, 0xA6, 0xDD,                               // ヮワヰヱヲン
    0xB3, 0xB6, 0xB9,                                                 // ヴヵヶ
};

constexpr std::uint16_t kHiraganaFirst = 0x829F; // ぁ
constexpr std::uint16_t kHiraganaLast = 0x82F1;  // ん
constexpr std::uint16_t kKatakanaFirst = 0x8340; // ァ
constexpr std::uint16_t kKatakanaLast = 0x8396;  // ヶ
constexpr std::uint16_t kKatakanaGap = 0x837F;   // no character: 0x7F is never a trail byte

static_assert(std::is_sorted(kPunctuation.begin(), kPunctuation.end(),
                             [](const Reduction& a, const Reduction& b) {
                                 return a.double_byte < b.double_byte;
                             }));
static_assert(kHiraganaLast - kHiraganaFirst + 1 == 83);
static_assert(kKatakanaLast - kKatakanaFirst == kKana.size()); // one code of the range is the gap

} // namespace

std::optional<std::uint8_t> reduceToSingleByte(std::uint16_t double_byte) {
    const std::uint16_t w = double_byte;
    if (w >= 0x824F && w <= 0x8258) return static_cast<std::uint8_t>('0' + (w - 0x824F));
    if (w >= 0x8260 && w <= 0x8279) return static_cast<std::uint8_t>('A' + (w - 0x8260));
    if (w >= 0x8281 && w <= 0x829A) return static_cast<std::uint8_t>('a' + (w - 0x8281));
    if (w >= kHiraganaFirst && w <= kHiraganaLast) return kKana[w - kHiraganaFirst];
    if (w >= kKatakanaFirst && w <= kKatakanaLast && w != kKatakanaGap) {
        return kKana[w - kKatakanaFirst - (w > kKatakanaGap ? 1 : 0)];
    }
    const auto it = std::lower_bound(
        kPunctuation.begin(), kPunctuation.end(), w,
        [](const Reduction& r, std::uint16_t code) { return r.double_byte < code; });
    if (it != kPunctuation.end() && it->double_byte == w) return it->single_byte;
    return std::nullopt;
}

} // namespace tavy
