#pragma once
// A per-user key of sections and named values, every value kept as text: integers as decimal text,
// Booleans as "0" or "1". The reading rules live here, once, for every store:
// - a missing value, or one not stored as text, reads as the default;
// - an integer is its text as a whole decimal number, else the default (`StrToIntDef`);
// - a Boolean is an integer read with default 0 or 1, and any non-zero number is true.

#include <optional>
#include <string>
#include <string_view>

namespace tavy {

// The text as a whole decimal number (optional sign, nothing around it) when it fits in an int.
std::optional<int> parseDecimal(std::string_view text);
// The text's number, else `fallback`.
int StrToIntDef(std::string_view text, int fallback);

class RegIniFile {
public:
    virtual ~RegIniFile() = default;

    // The stored text of a value (UTF-8), or nothing when the value is missing or is not text.
    virtual std::optional<std::string> readText(std::string_view section,
                                                std::string_view name) const = 0;
    // Stores a value; it reaches the disk with the next flush().
    virtual void writeText(std::string_view section, std::string_view name,
                           std::string_view text) = 0;
    // Puts every write since the last flush on disk at once (all or nothing). Returns the
    // platform's error when that failed.
    virtual std::optional<std::string> flush() = 0;
    // Deletes the whole key: every section and value. Returns the platform's error on failure.
    virtual std::optional<std::string> eraseAll() = 0;

    std::string ReadString(std::string_view section, std::string_view name,
                           std::string_view fallback) const;
    int ReadInteger(std::string_view section, std::string_view name, int fallback) const;
    bool ReadBool(std::string_view section, std::string_view name, bool fallback) const;
    void WriteString(std::string_view section, std::string_view name, std::string_view text);
    void WriteInteger(std::string_view section, std::string_view name, int value);
    void WriteBool(std::string_view section, std::string_view name, bool value);
};

} // namespace tavy
