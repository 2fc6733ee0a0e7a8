#include "practice/practice_text.h"

#include "platform/cp932_codec.h"
#include "practice/data_path.h"
#include "practice/regular_file.h"

#include <array>
#include <cstdint>

namespace tavy {

namespace {

constexpr std::string_view kCannotOpenDataFile = "データファイルがオープン出来ません！";

struct Directive {
    std::string_view name; // exactly 9 bytes: only that many are compared
    int mode;
};

constexpr std::array kDirectives{
    Directive{"#FILETEXT", 3}, Directive{"#FILERAND", 4}, Directive{"#FILEWORD", 5},
    Directive{"#FILECHAR", 6}, Directive{"#FILELINE", 7},
};

constexpr std::size_t kDirectiveBytes = 9;

bool startsWithControl(std::string_view line) {
    if (line.empty()) return true;
    const auto c = static_cast<std::uint8_t>(line[0]);
    return c < 0x20 || c == 0x7F;
}

// The mode a '#' line names, 0 for none. Case does not matter, and whatever follows the name is
// ignored ("#filechar2" still names the character-random mode).
int directiveMode(std::string_view line) {
    if (line.size() < kDirectiveBytes) return 0;
    std::string head(line.substr(0, kDirectiveBytes));
    for (char& c : head) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const Directive& d : kDirectives) {
        if (head == d.name) return d.mode;
    }
    return 0;
}

} // namespace

std::vector<std::string> splitTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r') continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

int PracticeText::LoadForView(std::string_view name, std::string_view data_dir) {
    {
        std::lock_guard lock(m_mutex);
        m_file_mode = 0;
    }
    if (name.empty()) return -1;
    const std::string path = resolveInFolder(name, data_dir);
    auto file = RegularFile::open(path);
    if (!file) return -1;
    const auto bytes = file->readAll(kMaxFileBytes);
    if (!bytes) return -1;
    auto lines = std::make_shared<const Lines>(splitTextLines(*bytes));
    std::lock_guard lock(m_mutex);
    m_lines = std::move(lines);
    m_path = path;
    return 0;
}

int PracticeText::ParseDirectives() {
    const auto old_lines = snapshot();
    auto kept = std::make_shared<Lines>();
    int mode = FileMode();
    for (const std::string& line : *old_lines) {
        if (startsWithControl(line) || line[0] == ';' || line.starts_with("//")) continue;
        if (line[0] == '#') {
            if (const int named = directiveMode(line)) mode = named;
            continue;
        }
        kept->push_back(line);
    }
    std::lock_guard lock(m_mutex);
    m_lines = std::move(kept);
    m_file_mode = mode;
    return mode;
}

int PracticeText::TrimBlankLines() {
    const auto old_lines = snapshot();
    auto first = old_lines->begin();
    auto last = old_lines->end();
    while (first != last && first->empty())
        ++first;
    while (last != first && (last - 1)->empty())
        --last;
    publish(std::make_shared<const Lines>(first, last));
    return 0;
}

int PracticeText::LoadPractice(std::string_view name, std::string_view data_dir,
                               MessageSink& messages) {
    if (LoadForView(name, data_dir) != 0) {
        messages.showMessage(kCannotOpenDataFile);
        return -1;
    }
    return ParseDirectives();
}

void PracticeText::replaceAll(std::vector<std::string> cp932_lines) {
    publish(std::make_shared<const Lines>(std::move(cp932_lines)));
}

int PracticeText::FileMode() const {
    std::lock_guard lock(m_mutex);
    return m_file_mode;
}

std::string PracticeText::path() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

int PracticeText::lineCount() const {
    return static_cast<int>(snapshot()->size());
}

std::string PracticeText::line(int i) const {
    const auto lines = snapshot();
    if (i < 0 || static_cast<std::size_t>(i) >= lines->size()) return {};
    return (*lines)[static_cast<std::size_t>(i)];
}

std::vector<std::string> PracticeText::viewLines() const {
    const auto lines = snapshot();
    std::vector<std::string> shown;
    shown.reserve(lines->size());
    for (const std::string& line : *lines)
        shown.push_back(decodeCp932(line));
    return shown;
}

std::shared_ptr<const PracticeText::Lines> PracticeText::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void PracticeText::publish(std::shared_ptr<const Lines> lines) {
    std::lock_guard lock(m_mutex);
    m_lines = std::move(lines);
}

} // namespace tavy
