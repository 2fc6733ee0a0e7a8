#pragma once
// A data file opened for reading. Only regular files open: a folder, a FIFO or a device (which
// could block or never end) counts as a file that cannot be opened, like a missing or unreadable
// one.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace tavy {

class RegularFile {
public:
    // std::nullopt when the path names no readable regular file.
    static std::optional<RegularFile> open(const std::string& path);

    // The next byte (0-255), or EOF at the end or on a read error.
    int getByte() { return std::fgetc(m_file.get()); }

    // The whole rest of the file; std::nullopt on a read error or when it is longer than max_bytes.
    std::optional<std::string> readAll(std::size_t max_bytes);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    explicit RegularFile(std::FILE* file) : m_file(file) {}

    std::unique_ptr<std::FILE, Closer> m_file;
};

} // namespace tavy
