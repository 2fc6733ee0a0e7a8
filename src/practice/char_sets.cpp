/*
 * Holds the fixed practice alphabets as byte strings and joins them into the set a practice draws
 * from. The order of the parts is fixed: letters or kana, then symbols, then digits.
 */
#include "practice/char_sets.h"

namespace tavy {

namespace {

// ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼﾋﾓｾｽﾝﾞﾟ
constexpr std::string_view kIroha =
    "\xB2\xDB\xCA\xC6\xCE\xCD\xC4\xC1\xD8\xC7\xD9\xA6\xDC\xB6\xD6\xC0"
    "\xDA\xBF\xC2\xC8\xC5\xD7\xD1\xB3\xC9\xB5\xB8\xD4\xCF\xB9\xCC\xBA"
    "\xB4\xC3\xB1\xBB\xB7\xD5\xD2\xD0\xBC\xCB\xD3\xBE\xBD\xDD\xDE\xDF";
// The same with ヰ (0x60) after ｳ and ヱ (0x7E) after ｼ.
constexpr std::string_view kIrohaWiWe =
    "\xB2\xDB\xCA\xC6\xCE\xCD\xC4\xC1\xD8\xC7\xD9\xA6\xDC\xB6\xD6\xC0"
    "\xDA\xBF\xC2\xC8\xC5\xD7\xD1\xB3\x60\xC9\xB5\xB8\xD4\xCF\xB9\xCC\xBA"
    "\xB4\xC3\xB1\xBB\xB7\xD5\xD2\xD0\xBC\x7E\xCB\xD3\xBE\xBD\xDD\xDE\xDF";

// 46 kana and the two voicing marks; a byte lost or doubled in the escapes stops the build here.
static_assert(kIroha.size() == 48);
static_assert(kIrohaWiWe.size() == 50);

} // namespace

const std::string_view LatinLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string_view KanaIroha = kIroha;
const std::string_view KanaIrohaWiWe = kIrohaWiWe;
const std::string_view LatinSymbols = ".,:?'-()/\"@";
// A hex escape takes in every hex digit after it; '(' ends \xA3, but a digit or A-F there would be
// swallowed.
const std::string_view KanaSymbols = "\xB0\xA4\xA3()"; // ｰ､｣()
const std::string_view Digits = "1234567890";
// ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ
const std::string_view DakutenBases =
    "\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xCA\xCB\xCC\xCD\xCE";
const std::string_view HandakutenBases = "\xCA\xCB\xCC\xCD\xCE"; // ﾊﾋﾌﾍﾎ

std::string buildCharSet(bool wabun, bool wi_we, bool symbols, bool digits) {
    std::string set;
    if (wabun) {
        set = wi_we ? KanaIrohaWiWe : KanaIroha;
        if (symbols) set += KanaSymbols;
    } else {
        set = LatinLetters;
        if (symbols) set += LatinSymbols;
    }
    // With everything on, Wabun gives 50 + 5 + 10 = 65 bytes and Latin 26 + 11 + 10 = 47.
    if (digits) set += Digits;
    return set;
}

} // namespace tavy
