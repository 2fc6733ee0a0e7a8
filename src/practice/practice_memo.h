#pragma once
// The practice memo's text rules: how each WM_SHOWCHAR value becomes text in the chosen display
// mode, the character counter and the alphabet indicator, and the lines the practice thread adds.
// The main window and tavy-cli both use it; it has no Qt. Text is UTF-8, with "\n" line breaks.
//
// Used on one thread (the main window's, or tavy-cli's consumer of the posts).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

// The display-mode setting `DispMod`.
enum DispMod : int {
    kDispUpper = 0, // "大文字": letters in capitals
    kDispLower = 1, // "小文字": letters in small letters
    kDispCode = 2,  // "符号（・－）": as posted (the engine posts dots and dashes)
    kDispNone = 3,  // "未表示": nothing is shown
};

// What one WM_SHOWCHAR does to the memo and the status panels.
struct ShowCharOutcome {
    std::string text;            // to insert at the caret; empty: nothing changes
    bool counts = false;         // the character counter goes up by one
    std::string_view alphabet{}; // non-empty: the new alphabet indicator
};

class PracticeMemo {
public:
    // The text rules alone, for a window that inserts at its own caret. `disp_mod` is read anew
    // for every message.
    static ShowCharOutcome render(std::uint32_t w, int disp_mod);

    // `WMShowChar`: applies one post at the end of the memo. The counter text is rewritten
    // whenever text was added (a line break or a blank too, with the count unchanged).
    void WMShowChar(std::uint32_t w, int disp_mod);
    // A line of the practice thread, on a line of its own: after the text of the current line, or
    // on the empty last line when the memo ends with a line break.
    void addLine(std::string_view utf8);
    // Start: the counter goes back to 0 and its panel is emptied.
    void startCount();
    void setAlphabetText(std::string_view utf8) { m_alphabetText = utf8; }
    void clear() { m_text.clear(); }

    const std::string& text() const { return m_text; }
    // The memo's lines, without the empty one after a final line break.
    std::vector<std::string> lines() const;
    int charCount() const { return m_charCount; }
    // Status panel 3, e.g. "12文字"; empty after Start until the first text.
    const std::string& counterText() const { return m_counterText; }
    // Status panel 4: "英数" or "カナ", or empty.
    const std::string& alphabetText() const { return m_alphabetText; }

private:
    std::string m_text;
    int m_charCount = 0;
    std::string m_counterText;
    std::string m_alphabetText;
};

// The alphabet indicator's texts.
inline constexpr std::string_view kAlphabetLatin = "英数";
inline constexpr std::string_view kAlphabetKana = "カナ";

} // namespace tavy
