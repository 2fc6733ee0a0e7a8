#pragma once
// The characters of a copy check: a text split into the characters Morse sends, in one canonical
// form, so that what the user typed compares equal to what was sent however it was typed.
//
// Canonical forms (each a code-page-932 single byte where one exists):
//   - Latin letters in upper case; full-width ASCII as ASCII.
//   - kana as the half-width katakana the practice sends: hiragana = katakana = half-width; a
//     voiced kana is its base and the mark (ｶﾞ), as Wabun sends it, so "ガ", "が", "カ゛" and "ｶﾞ"
//     are the same two characters; small kana as the full ones (Wabun has no small kana).
//   - ヰ and ヱ (also ゐ and ゑ) as the bytes 0x60 and 0x7E, as the practice sends them.
//   - a prosign in brackets ("[BT]", "［ﾎﾚ］") as one character.
//   - any run of white space as one space; lines starting with ";" (the memo's own markers,
//     ";***Start***") and the alphabet marks "\" and "^" are not characters.
// Any other character stands for itself.
//
// Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

struct CheckChar {
    std::uint32_t key; // the canonical character, compared for equality
    std::size_t begin; // the byte range of the source text it came from
    std::size_t end;
};

// The text of a file the user gives: UTF-8 as it stands; a file that is not UTF-8 is read as code
// page 932, the form the program saves its memo in.
std::string checkTextOfFile(std::string bytes);

// The characters of UTF-8 text. Malformed bytes are skipped.
std::vector<CheckChar> splitCheckChars(std::string_view utf8);

// True for the one space character.
bool isCheckSpace(std::uint32_t key);

// The character as UTF-8: its canonical form as the practice display shows it ("ｶ", "ヰ", "[BT]"),
// or, for a character with none, as it stands in `source`, the text it came from.
std::string checkCharText(const CheckChar& c, std::string_view source);

} // namespace tavy
