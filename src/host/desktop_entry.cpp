/*
 * Reads the launch entry of a desktop file and builds the argument list that opens a file with it.
 * parseDesktopEntry collects the keys, undoing the string escapes before splitExec undoes the
 * quoting of Exec; execArguments later fills in the field codes. Because codes are expanded after
 * splitting, a path with spaces stays one argument and quotes in it have no effect.
 */
#include "host/desktop_entry.h"

namespace tavy {
namespace {

// The result is a view into the caller's text. A trailing \r goes too, so files with CRLF line
// ends read alike.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The escapes every string value of a desktop file may hold: \s \n \t \r \\.
std::string unescapedValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps its backslash, so \" in an Exec value reaches splitExec intact.
        default: out += '\\', out += value[i];
        }
    }
    return out;
}

} // namespace

// Quotes may sit inside a word: a"b c"d gives the one argument ab cd. A backslash escapes the next
// character only between quotes; outside them it is ordinary text.
std::optional<std::vector<std::string>> splitExec(std::string_view exec) {
    std::vector<std::string> arguments;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            // The flag decides, not the length of current: an empty pair of quotes yields an empty
            // argument, while a run of blanks yields none.
            if (in_argument) arguments.push_back(std::move(current));
            current.clear();
            in_argument = false;
        } else if (c == '"') {
            quoted = true;
            in_argument = true;
        } else {
            current += c;
            in_argument = true;
        }
    }
    if (quoted) return std::nullopt;
    if (in_argument) arguments.push_back(std::move(current));
    return arguments;
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text) {
    DesktopEntry entry;
    bool in_group = false;
    bool hidden = false;
    std::optional<std::vector<std::string>> exec;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Keys of other groups are passed over, so the Exec of an additional action cannot
            // replace the entry's own.
            in_group = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_group || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string value = unescapedValue(trimmed(line.substr(equals + 1)));
        // Keys must match exactly, so a localised Name[ja] is ignored. Of repeated keys the last
        // wins; if the last Exec has an unclosed quote, the entry counts as having none.
        if (key == "Exec")
            exec = splitExec(value);
        else if (key == "Name")
            entry.name = value;
        else if (key == "Terminal")
            entry.terminal = value == "true";
        else if (key == "Hidden")
            hidden = value == "true";
    }
    if (hidden || !exec || exec->empty()) return std::nullopt;
    entry.exec = std::move(*exec);
    return entry;
}

// With the name Ed, the words ed, --title=%c and %f for /a/b c.txt become ed, --title=Ed and /a/b
// c.txt.
std::vector<std::string> execArguments(const DesktopEntry& entry, const std::string& path,
                                       const std::string& url) {
    std::vector<std::string> arguments;
    bool named_file = false;
    for (const std::string& word : entry.exec) {
        // A field code standing alone for a list or an icon may leave no argument at all.
        if (word == "%i" || word == "%k" || word == "%d" || word == "%D" || word == "%n" ||
            word == "%N" || word == "%v" || word == "%m")
            continue;
        std::string out;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                out += word[i];
                continue;
            }
            switch (word[++i]) {
            case 'f':
            case 'F': out += path, named_file = true; break;
            case 'u':
            case 'U': out += url, named_file = true; break;
            case 'c': out += entry.name; break;
            case '%': out += '%'; break;
            default: break; // deprecated or unknown codes are removed
            }
        }
        arguments.push_back(std::move(out));
    }
    // A command without a file code still has to receive the file, so the path goes last.
    if (!named_file) arguments.push_back(path);
    return arguments;
}

} // namespace tavy
