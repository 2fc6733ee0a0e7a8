#pragma once
// The fixed character sets of the random practices, and the random character set a practice builds
// from the main window's choices when it starts. All are single code-page-932 bytes; 0x60 and 0x7E
// stand for ヰ and ヱ, which have no half-width form.

#include <string>
#include <string_view>

namespace tavy {

extern const std::string_view LatinLetters;  // A-Z
extern const std::string_view KanaIroha;     // the kana in iroha order, ﾝ, ﾞ, ﾟ (no ヰ/ヱ)
extern const std::string_view KanaIrohaWiWe; // KanaIroha with ヰ after ｳ and ヱ after ｼ
extern const std::string_view LatinSymbols;  // . , : ? ' - ( ) / " @
extern const std::string_view KanaSymbols;   // ｰ ､ ｣ ( )
extern const std::string_view Digits;        // 1-9, 0
extern const std::string_view DakutenBases;  // the kana that take ﾞ
extern const std::string_view HandakutenBases; // the kana that take ﾟ

// The character set of a practice: for Wabun the kana (with ヰ/ヱ when `wi_we`) and then the kana
// symbols when `symbols`; for Latin the letters and then the Latin symbols when `symbols`; in
// either alphabet the digits last when `digits`.
std::string buildCharSet(bool wabun, bool wi_we, bool symbols, bool digits);

} // namespace tavy
