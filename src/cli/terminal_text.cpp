/*
 * Text is rebuilt byte by byte with its controls spelled out; bytes that match no case, a
 * backslash among them, pass through unchanged. escapeLines cuts the text at line feeds first, so
 * escapeControls sees one line at a time and escapes only what is left in it.
 */
#include "cli/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace tavy {

std::string escapeControls(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        char code[8];
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", c);
            escaped += code;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<std::uint8_t>(text[i + 1]) >= 0x80 &&
                   static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F: a terminal may take them as 8-bit controls (0x9B = CSI).
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<std::uint8_t>(text[i + 1]));
            escaped += code;
            ++i;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string escapeLines(std::string_view text, std::string_view prefix) {
    std::string lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines += prefix;
        // On the last line end is npos, and substr cuts the oversized count to the rest of the
        // text.
        lines += escapeControls(text.substr(start, end - start));
        lines += '\n';
        // Testing after the write gives empty text one prefixed line, and "a\n" a second, empty
        // one.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

} // namespace tavy
