#pragma once
// A text file opened for reading: a data file, a key script, a memo to repeat. Only regular files
// open: a folder, a FIFO or a device (which could block or never end) counts as a file that cannot
// be opened, like a missing or unreadable one, and the reason says which. Standard input may be
// read instead (a pipe), under the same size limit.

#include "platform/file_opener.h"
#include "practice/file_problem.h"

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

namespace tavy {

// The longest text file read whole: a viewer and the practice keep the whole file in memory, and
// no practice text comes near it.
inline constexpr std::size_t kMaxTextFileBytes = 64 * 1024 * 1024;

class RegularFile {
public:
    // Opens without blocking (a FIFO without a writer cannot hang) and refuses what is not a
    // regular file.
    static std::variant<RegularFile, FileProblem> open(const std::string& path,
                                                       FileOpener open_file = systemOpen);
    // Standard input, whatever it is; `name` stands for it in messages.
    static RegularFile standardInput(std::string name);

    // The next byte (0-255), or EOF at the end or on a read error.
    int getByte() { return std::fgetc(m_file.get()); }

    // The whole rest of the file. A problem when it cannot be read, when it is longer than
    // `max_bytes`, or when there is no memory to hold it.
    std::variant<std::string, FileProblem> readAll(std::size_t max_bytes = kMaxTextFileBytes);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    RegularFile(std::FILE* file, std::string path) : m_file(file), m_path(std::move(path)) {}

    std::unique_ptr<std::FILE, Closer> m_file;
    std::string m_path;
};

} // namespace tavy
