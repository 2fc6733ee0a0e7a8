#pragma once
// Conversion between code page 932 (Shift-JIS), the text of data files and saved practice screens,
// and UTF-8, the text of the windows and of the command line. Only the edges convert: the practice
// itself works on code-page-932 bytes.
//
// Thread safe: every call opens its own converter.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

// The UTF-8 text of code-page-932 bytes. Never fails: a byte that starts no valid character (a lone
// lead byte, an unassigned code, a stray trail byte) becomes U+FFFD and decoding goes on with the
// next byte; a NUL byte stays a NUL.
std::string decodeCp932(std::string_view cp932);

// The code-page-932 bytes of UTF-8 text; std::nullopt when the text is not UTF-8 or holds a
// character code page 932 has no form for.
std::optional<std::string> encodeCp932(std::string_view utf8);

// A text file of code page 932 made of these UTF-8 lines, each ended by CR LF (the saved practice
// screen); std::nullopt when a line cannot be encoded.
std::optional<std::string> encodeCp932Lines(const std::vector<std::string>& utf8_lines);

// Code-page-932 bytes that stand in "?" for what the code page cannot hold.
struct Cp932Replaced {
    std::string bytes;
    int replaced = 0; // characters (or stray non-UTF-8 bytes) written as "?"
};

// The code-page-932 bytes of UTF-8 text; a character code page 932 has no form for becomes "?",
// and so does each byte that does not belong to a UTF-8 character. Never fails.
Cp932Replaced encodeCp932Replacing(std::string_view utf8);

} // namespace tavy
