#pragma once
// The text of `tavy-cli play --text`: typed as UTF-8, sent as a keyboard memory is sent, byte by
// byte in code page 932 with no case change and no full-width reduction.

#include <optional>
#include <string>
#include <string_view>

namespace tavy {

// The code-page-932 bytes of `utf8`: ASCII as it is, half-width katakana U+FF61-U+FF9F as
// 0xA1-0xDF, ヰ and ヱ as 0x60 and 0x7E (they have no half-width form). std::nullopt when any other
// character, or a byte sequence that is not UTF-8, is in the text.
std::optional<std::string> textArgumentBytes(std::string_view utf8);

} // namespace tavy
