#pragma once
// A desktop entry (a .desktop file of the freedesktop.org menu), as far as starting its program on
// one file goes: the argument vector of its Exec key and whether it runs in a terminal. The Exec
// value is split by the entry format's own quoting rules, never by a shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

struct DesktopEntry {
    std::string name;              // Name, untranslated
    std::vector<std::string> exec; // Exec split into arguments, field codes still in place
    bool terminal = false;         // Terminal=true: the program needs a terminal emulator
};

// The [Desktop Entry] group of a desktop file; std::nullopt when it has no usable Exec (missing,
// empty, badly quoted) or is marked Hidden.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text);

// Splits an Exec value into arguments: blanks separate them, double quotes group them, and inside
// quotes a backslash makes the next character plain. std::nullopt for an unclosed quote.
std::optional<std::vector<std::string>> splitExec(std::string_view exec);

// The argument vector that opens one file: %f and %F become `path`, %u and %U become `url`, %c
// the entry's name, %% a "%"; the other field codes are dropped. When Exec names no file, `path`
// is added at the end.
std::vector<std::string> execArguments(const DesktopEntry& entry, const std::string& path,
                                       const std::string& url);

} // namespace tavy
