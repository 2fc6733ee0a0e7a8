#pragma once
// Reading UTF-8 one character at a time, for the converters that take text from the windows, the
// command line and files.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavy {

// The code point of the UTF-8 sequence at `pos` and the bytes it took; std::nullopt (length 1)
// for a malformed, truncated, overlong or surrogate sequence, so the caller skips one byte.
struct Utf8Char {
    std::optional<char32_t> code_point;
    std::size_t length;
};

// `pos` must be inside `s`.
Utf8Char decodeUtf8(std::string_view s, std::size_t pos);

} // namespace tavy
