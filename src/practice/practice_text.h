#pragma once
// The practice text of the file modes and of repeat: the lines the data-file viewer shows, kept as
// the code-page-932 bytes the practice sends. It is filled by loading a file for viewing (the whole
// file), by loading a data file for practice (only its data lines, with the practice mode its
// directive names), or by the main window's repeat copy.
//
// Thread contract: the loads, `ParseDirectives`, `TrimBlankLines` and `replaceAll` run on the main
// thread; the practice thread reads `lineCount`, `line` and `path` meanwhile. Every read is safe
// against a replacement: it sees either the old or the new content, and an index past the current
// end reads as an empty line. Readers take a short lock, never held while a file is read.

#include "engine/message_sink.h"
#include "practice/file_problem.h"
#include "practice/regular_file.h"
#include "practice/text_lines.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

class PracticeText {
public:
    // A file longer than this is refused as one that cannot be opened.
    static constexpr std::size_t kMaxFileBytes = kMaxTextFileBytes;

    // `open_file` opens every file loaded (tests hand in one that fails).
    explicit PracticeText(FileOpener open_file = systemOpen) : m_open_file(open_file) {}

    // Loads the whole file for viewing. A name without a folder part is looked up in `data_dir`
    // (which ends with '/'). 0 when loaded; -1 for an empty name or a file that cannot be read
    // (`lastProblem` says why), which leaves the lines and the path as they were. `FileMode` is 0
    // afterwards either way.
    int LoadForView(std::string_view name, std::string_view data_dir);

    // Removes every line that is empty or begins with a control byte, ';', "//" or '#'; a '#' line
    // that begins (in any case) with a directive sets `FileMode`. Returns `FileMode`.
    int ParseDirectives();

    // Removes the empty lines at the top and at the bottom. Returns 0.
    int TrimBlankLines();

    // `LoadForView`, then `ParseDirectives`: the practice mode (0, or 3 to 7) when loaded; -1 after
    // the message "データファイルがオープン出来ません！" when the file cannot be opened.
    int LoadPractice(std::string_view name, std::string_view data_dir, MessageSink& messages);

    // Why the last load failed: the path and the reason, for the detail of the message; empty
    // after a load that succeeded.
    std::optional<FileProblem> lastProblem() const;

    // Replaces every line (the repeat copy); the path and `FileMode` stay.
    void replaceAll(TextLines cp932_lines);
    void replaceAll(const std::vector<std::string>& cp932_lines);

    // The practice mode of the last `ParseDirectives` since the last load; 0 when none.
    int FileMode() const;
    // The path of the last file loaded (the viewer's status bar); empty before the first.
    std::string path() const;
    int lineCount() const;
    // Line i as code-page-932 bytes; empty when i is out of range.
    std::string line(int i) const;
    // Every line decoded to UTF-8, for the viewer window.
    std::vector<std::string> viewLines() const;

private:
    using Lines = TextLines;

    // Reads and splits the file; publishes nothing.
    std::optional<Lines> loadLines(const std::string& path);
    // The lines without the directive and comment lines, and the mode the directives name.
    static int dropDirectives(Lines& lines, int mode);

    std::shared_ptr<const Lines> snapshot() const;
    void publish(std::shared_ptr<const Lines> lines);

    const FileOpener m_open_file;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Lines> m_lines = std::make_shared<const Lines>();
    std::string m_path;
    int m_file_mode = 0;
    std::optional<FileProblem> m_problem;
};

} // namespace tavy
