/*
 * The typed reads and writes are built on the virtual readText and writeText, so a store only has
 * to handle raw text. Integer and Boolean reads both go through parseDecimal, and text it rejects
 * yields the caller's fallback.
 */
#include "settings/reg_ini_file.h"

#include <charconv>

namespace tavy {

std::optional<int> parseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus sign but no plus, hence the strip above; requiring a digit next
        // stops "+-5" from parsing as -5.
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    int value = 0;
    const char* end = text.data() + text.size();
    // Empty text fails here with invalid_argument, and leading blanks are not skipped, so " 5"
    // fails too; "12a" stops with ptr at the 'a'.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Trailing characters and numbers beyond int's range are not integers.
    if (error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

int StrToIntDef(std::string_view text, int fallback) {
    return parseDecimal(text).value_or(fallback);
}

std::string RegIniFile::ReadString(std::string_view section, std::string_view name,
                                   std::string_view fallback) const {
    return readText(section, name).value_or(std::string(fallback));
}

int RegIniFile::ReadInteger(std::string_view section, std::string_view name, int fallback) const {
    const std::optional<std::string> text = readText(section, name);
    return text ? StrToIntDef(*text, fallback) : fallback;
}

bool RegIniFile::ReadBool(std::string_view section, std::string_view name, bool fallback) const {
    // Stored "-3" reads as true, while "yes" is no number and gives the fallback.
    return ReadInteger(section, name, fallback ? 1 : 0) != 0;
}

void RegIniFile::WriteString(std::string_view section, std::string_view name,
                             std::string_view text) {
    writeText(section, name, text);
}

void RegIniFile::WriteInteger(std::string_view section, std::string_view name, int value) {
    writeText(section, name, std::to_string(value));
}

void RegIniFile::WriteBool(std::string_view section, std::string_view name, bool value) {
    writeText(section, name, value ? "1" : "0");
}

} // namespace tavy
