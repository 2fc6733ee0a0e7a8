/*
 * Parses a key script into key changes in time order. Each line is split into words, which two
 * helpers convert to nanoseconds and contact bits. The first bad line ends the parse, and its
 * number is returned instead of a partial list.
 */
#include "cli/key_script.h"

#include "engine/key_source.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>

namespace tavy {

namespace {

// A script is at most a day long: longer times are typing mistakes, and the bound keeps the
// conversion to nanoseconds far from overflow.
constexpr double kLongestScriptMs = 24.0 * 3600.0 * 1000.0;

std::optional<TimeNs> parseTimeMs(std::string_view word) {
    double ms = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), ms);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12ms".
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    // from_chars also accepts "inf" and "nan", and a NaN would pass both range comparisons.
    if (!std::isfinite(ms) || ms < 0 || ms > kLongestScriptMs) return std::nullopt;
    return static_cast<TimeNs>(std::llround(ms * static_cast<double>(kNsPerMs)));
}

std::optional<int> parseBits(std::string_view word) {
    int bits = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), bits);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if (bits < 0 || bits > (KEY_DOT | KEY_DASH)) return std::nullopt;
    return bits;
}

} // namespace

std::variant<std::vector<KeyChange>, KeyScriptError> parseKeyScript(std::istream& in) {
    std::vector<KeyChange> changes;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines count too, so the number matches what an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string time_word, bits_word, extra;
        if (!(words >> time_word)) continue; // blank line
        if (!(words >> bits_word) || (words >> extra))
            return KeyScriptError{number, "expected \"T BITS\""};
        const auto t = parseTimeMs(time_word);
        if (!t) return KeyScriptError{number, "T must be a time in ms from 0 to 86400000"};
        const auto bits = parseBits(bits_word);
        if (!bits) return KeyScriptError{number, "BITS must be 0, 1, 2 or 3"};
        // Equal times are allowed and keep their order. runDecodeCommand takes the last change as
        // the latest when it sets the stop time.
        if (!changes.empty() && *t < changes.back().t)
            return KeyScriptError{number, "times must not go back"};
        changes.push_back({*t, *bits});
    }
    return changes;
}

} // namespace tavy
