/*
 * Packs lines into one byte buffer plus a table of end offsets, where a line begins at the end of
 * the one before. Each way of building checks the total against 32 bits before storing offsets, so
 * the casts cannot cut a value.
 */
#include "practice/text_lines.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tavy {

TextLines::TextLines(const std::vector<std::string>& lines) {
    m_ends.reserve(lines.size());
    for (const std::string& line : lines)
        push_back(line);
}

TextLines TextLines::fromFileBytes(std::string bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("text too long for 32-bit line offsets");
    TextLines lines;
    // Counted first, so the offsets are allocated once at their final size.
    const auto breaks = static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\n' || c == '\r'; }));
    // CR LF counts as two breaks here, so this is an upper bound; the +1 is for a last line
    // without a line end.
    lines.m_ends.reserve(breaks + 1);
    std::size_t written = 0;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            // For "a", CR LF, LF, "b" the ends become 1, 1, 2 over the bytes "ab": the empty line
            // is a repeated offset.
            lines.m_ends.push_back(static_cast<std::uint32_t>(written));
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            line_start = written;
            continue;
        }
        bytes[written++] = c; // never ahead of the reading position
    }
    if (written > line_start) lines.m_ends.push_back(static_cast<std::uint32_t>(written));
    bytes.resize(written);
    lines.m_bytes = std::move(bytes);
    return lines;
}

// Needs first <= last <= size(): the unsigned difference would wrap, and operator[] does not check
// its index.
TextLines TextLines::slice(std::size_t first, std::size_t last) const {
    TextLines part;
    part.m_ends.reserve(last - first);
    for (std::size_t i = first; i < last; ++i)
        part.push_back((*this)[i]);
    return part;
}

std::vector<std::string> TextLines::toStrings() const {
    std::vector<std::string> strings;
    strings.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        strings.emplace_back((*this)[i]);
    return strings;
}

void TextLines::push_back(std::string_view line) {
    // Thrown before anything is changed, so the lines held so far stay intact.
    if (m_bytes.size() + line.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("text too long for 32-bit line offsets");
    m_bytes += line;
    m_ends.push_back(static_cast<std::uint32_t>(m_bytes.size()));
}

} // namespace tavy
