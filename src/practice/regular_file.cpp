/*
 * Opens a path as a regular file or says why not, then hands its bytes out singly or whole. `open`
 * and `readAll` return failures as FileProblem values, with errno turned into a reason or carried
 * along. Once a descriptor is wrapped in a FILE, the RegularFile owns it and closes it; until then
 * `open` must close it on each failing path.
 */
#include "practice/regular_file.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavy {

namespace {

FileProblem openProblem(const std::string& path, int error) {
    using R = FileProblem::Reason;
    switch (error) {
    case ENOENT:
    case ENOTDIR: return {R::Missing, path};
    case EACCES:
    case EPERM: return {R::NoPermission, path};
    default: return {R::SystemError, path, error};
    }
}

} // namespace

std::variant<RegularFile, FileProblem> RegularFile::open(const std::string& path,
                                                         FileOpener open_file) {
    if (path.empty()) return FileProblem{FileProblem::Reason::NoName, path};
    const int fd = open_file(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) return openProblem(path, errno);
    struct stat st {};
    // The type is checked on the open descriptor, not on the path, so the file checked is the file
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return FileProblem{folder ? FileProblem::Reason::Folder : FileProblem::Reason::NotRegular,
                           path};
    }
    // Reads block as usual from here: a regular file never waits for a writer.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return openProblem(path, error);
    }
    return RegularFile(file, path);
}

RegularFile RegularFile::standardInput(std::string name) {
    // A duplicate, so closing this file leaves the process's standard input open.
    return RegularFile(::fdopen(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0), "rb"), std::move(name));
}

std::variant<std::string, FileProblem> RegularFile::readAll(std::size_t max_bytes) {
    using R = FileProblem::Reason;
    // Null when standardInput could not duplicate or wrap the descriptor.
    if (!m_file) return FileProblem{R::SystemError, m_path, EBADF};
    try {
        std::string bytes;
        // One buffer of the file's size, so a large file is never copied to grow it.
        struct stat st {};
        if (::fstat(::fileno(m_file.get()), &st) == 0 && S_ISREG(st.st_mode)) {
            const auto size = static_cast<std::size_t>(st.st_size);
            if (size > max_bytes) return FileProblem{R::TooLarge, m_path};
            bytes.reserve(size + 1); // +1: the end is seen without growing
        }
        char buffer[65536];
        // Cleared so that a value left by an earlier call is not reported as this read's error;
        // EIO stands in when none is set.
        errno = 0;
        for (;;) {
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, m_file.get());
            // Checked before appending, and needed besides the size check: a pipe has no size to
            // test, and a file may grow while it is read.
            if (bytes.size() + n > max_bytes) return FileProblem{R::TooLarge, m_path};
            bytes.append(buffer, n);
            // A short read means the end or an error; ferror below tells which.
            if (n < sizeof buffer) break;
        }
        if (std::ferror(m_file.get()))
            return FileProblem{R::SystemError, m_path, errno != 0 ? errno : EIO};
        return bytes;
    } catch (const std::bad_alloc&) {
        return FileProblem{R::OutOfMemory, m_path};
    }
}

} // namespace tavy
