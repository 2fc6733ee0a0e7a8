#include "practice/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavy {

std::optional<RegularFile> RegularFile::open(const std::string& path) {
    // Non-blocking, so that opening a FIFO without a writer cannot hang before the type check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    return RegularFile(file);
}

std::optional<std::string> RegularFile::readAll(std::size_t max_bytes) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, m_file.get());
        if (bytes.size() + n > max_bytes) return std::nullopt;
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(m_file.get())) return std::nullopt;
    return bytes;
}

} // namespace tavy
