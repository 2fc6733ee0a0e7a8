#pragma once
// Lines of text held the way a large file fits in memory: every line's bytes one after the other
// in one buffer (without their line ends), and where each line ends. A file of millions of short
// lines then takes about its own size plus four bytes a line, not a string object per line.
//
// A value type; not thread-safe on its own (PracticeText shares it behind a lock).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

class TextLines {
public:
    TextLines() = default;
    explicit TextLines(const std::vector<std::string>& lines);

    // Splits file bytes into lines at LF, CR LF or a lone CR; every other byte is kept. A line end
    // at the very end starts no further line, so empty bytes give no line. The bytes are taken
    // over and packed in place: no second copy of the file is made.
    static TextLines fromFileBytes(std::string bytes);

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }

    // Keeps the lines for which `keep(line)` is true, in order, in place.
    template <class Keep> void keepIf(Keep keep) {
        std::size_t written = 0;
        std::size_t kept = 0;
        std::uint32_t begin = 0;
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            const std::uint32_t end = m_ends[i];
            const std::string_view line = std::string_view(m_bytes).substr(begin, end - begin);
            if (keep(line)) {
                // Moves the line down over lines dropped before it (the ranges may overlap).
                std::char_traits<char>::move(m_bytes.data() + written, line.data(), line.size());
                written += line.size();
                m_ends[kept++] = static_cast<std::uint32_t>(written);
            }
            begin = end;
        }
        m_bytes.resize(written);
        m_ends.resize(kept);
    }

    // The lines from `first` up to (not including) `last`.
    TextLines slice(std::size_t first, std::size_t last) const;

    std::vector<std::string> toStrings() const;

    void push_back(std::string_view line);

private:
    std::string m_bytes;
    std::vector<std::uint32_t> m_ends; // where each line ends in m_bytes
};

} // namespace tavy
