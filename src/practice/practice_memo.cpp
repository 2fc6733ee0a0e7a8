#include "practice/practice_memo.h"

namespace tavy {

namespace {

// One code-page-932 single-byte character as UTF-8.
std::string utf8Of(std::uint8_t ch) {
    if (ch == 0x60) return "ヰ"; // ヰ and ヱ have no half-width form: the engine uses these bytes
    if (ch == 0x7E) return "ヱ";
    if (ch < 0x80) return std::string(1, static_cast<char>(ch));
    if (ch >= 0xA1 && ch <= 0xDF) {
        // Half-width katakana and marks: U+FF61..U+FF9F, three bytes EF BD/BE xx.
        const unsigned cp = 0xFF61u + (ch - 0xA1u);
        return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                static_cast<char>(0x80 | (cp & 0x3F))};
    }
    // Lead bytes of double-byte characters and unused codes: no character of their own.
    return "\xEF\xBF\xBD"; // U+FFFD
}

} // namespace

ShowCharOutcome PracticeMemo::render(std::uint32_t w, int disp_mod) {
    auto ch = static_cast<std::uint8_t>(w & 0xFF); // a dot arrives as 0xFFA5
    switch (disp_mod) {
    case kDispUpper:
        if (ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
        break;
    case kDispLower:
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<std::uint8_t>(ch - 'A' + 'a');
        break;
    case kDispCode: break;
    default: ch = 0; break;
    }

    ShowCharOutcome outcome;
    switch (ch) {
    case 0: break; // not shown; not counted either
    case '\n': outcome.text = '\n'; break;
    // 92 and 94 say which alphabet the engine has just switched to: \ = Wabun, ^ = Latin.
    case '\\': outcome.alphabet = kAlphabetKana; break;
    case '^': outcome.alphabet = kAlphabetLatin; break;
    case ' ': outcome.text = ' '; break;
    default:
        outcome.text = utf8Of(ch);
        outcome.counts = true;
        break;
    }
    return outcome;
}

void PracticeMemo::WMShowChar(std::uint32_t w, int disp_mod) {
    const ShowCharOutcome outcome = render(w, disp_mod);
    if (!outcome.alphabet.empty()) m_alphabetText = outcome.alphabet;
    if (outcome.text.empty()) return;
    m_text += outcome.text;
    if (outcome.counts) ++m_charCount;
    m_counterText = std::to_string(m_charCount) + "文字";
}

void PracticeMemo::addLine(std::string_view utf8) {
    if (!m_text.empty() && m_text.back() != '\n') m_text += '\n';
    m_text += utf8;
    m_text += '\n';
}

void PracticeMemo::startCount() {
    m_charCount = 0;
    m_counterText.clear();
}

std::vector<std::string> PracticeMemo::lines() const {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < m_text.size()) {
        const std::size_t end = m_text.find('\n', start);
        if (end == std::string::npos) {
            result.push_back(m_text.substr(start));
            break;
        }
        result.push_back(m_text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace tavy
