/*
 * Loads, filters and hands out the practice lines. The lines live in an immutable block behind a
 * shared pointer: a change builds a new block without the lock, then swaps the pointer under
 * `m_mutex`, while a reader copies the pointer and works on its own block. File reading and
 * splitting therefore never hold up a reader. Path, mode and last problem share the same mutex.
 */
#include "practice/practice_text.h"

#include "platform/cp932_codec.h"
#include "practice/data_path.h"
#include "practice/regular_file.h"

#include <array>
#include <cstdint>
#include <new>

namespace tavy {

namespace {

constexpr std::string_view kCannotOpenDataFile = "データファイルがオープン出来ません！";

struct Directive {
    // A name of another length could never equal the 9-byte head cut from the line.
    std::string_view name; // exactly 9 bytes: only that many are compared
    int mode;
};

constexpr std::array kDirectives{
    Directive{"#FILETEXT", 3}, Directive{"#FILERAND", 4}, Directive{"#FILEWORD", 5},
    Directive{"#FILECHAR", 6}, Directive{"#FILELINE", 7},
};

constexpr std::size_t kDirectiveBytes = 9;

// An empty line counts as control, which lets the caller look at `line[0]` afterwards.
bool startsWithControl(std::string_view line) {
    if (line.empty()) return true;
    // Without the cast, a katakana byte such as 0xB1 would be negative where char is signed and
    // pass for a control byte.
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

// Each failure is stored in `m_problem` and gives nullopt; the lock covers only that store, not
// the reading.
std::optional<PracticeText::Lines> PracticeText::loadLines(const std::string& path) {
    auto file = RegularFile::open(path, m_open_file);
    if (auto* problem = std::get_if<FileProblem>(&file)) {
        std::lock_guard lock(m_mutex);
        m_problem = std::move(*problem);
        return std::nullopt;
    }
    auto bytes = std::get<RegularFile>(file).readAll(kMaxFileBytes);
    if (auto* problem = std::get_if<FileProblem>(&bytes)) {
        std::lock_guard lock(m_mutex);
        m_problem = std::move(*problem);
        return std::nullopt;
    }
    // Splitting can run out of memory even after the bytes were read; that becomes an ordinary
    // load failure instead of ending the program.
    try {
        return TextLines::fromFileBytes(std::move(std::get<std::string>(bytes)));
    } catch (const std::bad_alloc&) {
        std::lock_guard lock(m_mutex);
        m_problem = FileProblem{FileProblem::Reason::OutOfMemory, path};
        return std::nullopt;
    }
}

// `mode` is the starting value and stays when no directive is found; each directive met overwrites
// it. Every '#' line goes, whether or not it names a mode.
int PracticeText::dropDirectives(Lines& lines, int mode) {
    lines.keepIf([&mode](std::string_view line) {
        if (startsWithControl(line) || line[0] == ';' || line.starts_with("//")) return false;
        if (line[0] == '#') {
            if (const int named = directiveMode(line)) mode = named;
            return false;
        }
        return true;
    });
    return mode;
}

int PracticeText::LoadForView(std::string_view name, std::string_view data_dir) {
    {
        // Reset in a lock of its own before the read, so a failed load also leaves mode 0.
        std::lock_guard lock(m_mutex);
        m_file_mode = 0;
    }
    const std::string path = name.empty() ? std::string() : resolveInFolder(name, data_dir);
    auto lines = loadLines(path);
    if (!lines) return -1;
    auto shared = std::make_shared<const Lines>(std::move(*lines));
    std::lock_guard lock(m_mutex);
    m_lines = std::move(shared);
    m_path = path;
    m_problem.reset();
    return 0;
}

// Copy, filter and swap are separate steps, so a second writer in between would lose its change;
// this relies on all writers sharing one thread.
int PracticeText::ParseDirectives() {
    Lines kept = *snapshot();
    const int mode = dropDirectives(kept, FileMode());
    auto shared = std::make_shared<const Lines>(std::move(kept));
    std::lock_guard lock(m_mutex);
    m_lines = std::move(shared);
    m_file_mode = mode;
    return mode;
}

int PracticeText::TrimBlankLines() {
    const auto old_lines = snapshot();
    std::size_t first = 0;
    std::size_t last = old_lines->size();
    // For "", "A", "", "" this stops at first = 1 and the next loop at last = 2, keeping "A". With
    // only empty lines, first reaches last and the slice is empty. Lines of blanks count as text.
    while (first != last && (*old_lines)[first].empty())
        ++first;
    while (last != first && (*old_lines)[last - 1].empty())
        --last;
    publish(std::make_shared<const Lines>(old_lines->slice(first, last)));
    return 0;
}

// LoadForView followed by ParseDirectives, with the directives dropped before the lines are
// published, so a large file is never held twice.
int PracticeText::LoadPractice(std::string_view name, std::string_view data_dir,
                               MessageSink& messages) {
    {
        std::lock_guard lock(m_mutex);
        m_file_mode = 0;
    }
    const std::string path = name.empty() ? std::string() : resolveInFolder(name, data_dir);
    auto lines = loadLines(path);
    if (!lines) {
        messages.showMessage(kCannotOpenDataFile);
        return -1;
    }
    const int mode = dropDirectives(*lines, 0);
    auto shared = std::make_shared<const Lines>(std::move(*lines));
    // Lines, path and mode change under one lock, so no reader meets the new lines with the old
    // mode in between.
    std::lock_guard lock(m_mutex);
    m_lines = std::move(shared);
    m_path = path;
    m_problem.reset();
    m_file_mode = mode;
    return mode;
}

std::optional<FileProblem> PracticeText::lastProblem() const {
    std::lock_guard lock(m_mutex);
    return m_problem;
}

void PracticeText::replaceAll(TextLines cp932_lines) {
    publish(std::make_shared<const Lines>(std::move(cp932_lines)));
}

void PracticeText::replaceAll(const std::vector<std::string>& cp932_lines) {
    replaceAll(TextLines(cp932_lines));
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

// The count may be outdated by the time a line is asked for, since each call takes its own
// snapshot; the range check turns that into an empty line.
std::string PracticeText::line(int i) const {
    const auto lines = snapshot();
    if (i < 0 || static_cast<std::size_t>(i) >= lines->size()) return {};
    return std::string((*lines)[static_cast<std::size_t>(i)]);
}

std::vector<std::string> PracticeText::viewLines() const {
    const auto lines = snapshot();
    std::vector<std::string> shown;
    shown.reserve(lines->size());
    for (std::size_t i = 0; i < lines->size(); ++i)
        shown.push_back(decodeCp932((*lines)[i]));
    return shown;
}

// The returned pointer keeps its block alive after a replacement, so the caller can read on
// without the lock.
std::shared_ptr<const PracticeText::Lines> PracticeText::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void PracticeText::publish(std::shared_ptr<const Lines> lines) {
    std::lock_guard lock(m_mutex);
    m_lines = std::move(lines);
}

} // namespace tavy
