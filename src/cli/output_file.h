#pragma once
// A file tavy-cli writes (--memo, --events FILE): written beside its target under a temporary name
// and moved into place by commit(), so a run that fails or is stopped by a signal never leaves half
// a file under the name, and an existing file is kept until the new one is whole.
//
// A target that exists and is not a regular file (/dev/null, a terminal, a FIFO) is written
// directly: renaming over it would replace the device node. A symlink is followed to its file,
// which is replaced where it lies and the link stays.
//
// Thread: one at a time.

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>

namespace tavy {

class OutputFile {
public:
    // Creates the temporary file (or opens the device). A one-line reason naming the path when
    // it cannot be written (a folder, a missing folder, no permission).
    static std::variant<std::unique_ptr<OutputFile>, std::string> create(const std::string& path);
    // Removes the temporary file unless commit() moved it into place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The stream to write to; a failed write sets its state (see commit).
    std::ostream& stream() { return m_stream; }
    const std::string& path() const { return m_path; }
    // True when the target is this file or device (same device and inode), so an output cannot
    // overwrite an input.
    bool isSameFileAs(const std::string& other) const;

    // Finishes the file and moves it to its name. std::nullopt when done; otherwise the system's
    // reason, and the temporary file is removed.
    std::optional<std::string> commit();

private:
    OutputFile(std::string path, std::string target, std::string temp);

    std::string m_path;   // as given
    std::string m_target; // the file replaced: the path, or the file a symlink leads to
    std::string m_temp;   // empty: written directly
    std::ofstream m_stream;
    bool m_done = false;
};

// The path with every symlink at its end followed, even to a file that does not exist yet: the
// file that writing to `path` would write.
std::string followLinks(const std::string& path);

// The file `path` names and its identity, when it exists.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::string& path);

// The timeline's destination (--events): standard output for "-", else a file written as above;
// neither without the option.
struct EventsOutput {
    std::unique_ptr<OutputFile> file; // only for a file
    std::ostream* stream = nullptr;   // null without --events
};

// The destination of `path`, or the reason it cannot be written ("--events: ...").
std::variant<EventsOutput, std::string> openEventsOutput(const std::optional<std::string>& path,
                                                         std::ostream& out);

} // namespace tavy
