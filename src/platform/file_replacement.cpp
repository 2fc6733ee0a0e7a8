#include "platform/file_replacement.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavy {

int FileCalls::createNew(const std::string& path, mode_t mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
ssize_t FileCalls::write(int fd, const char* bytes, std::size_t count) {
    return ::write(fd, bytes, count);
}
int FileCalls::fsync(int fd) {
    return ::fsync(fd);
}
int FileCalls::close(int fd) {
    return ::close(fd);
}
int FileCalls::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}
int FileCalls::unlink(const std::string& path) {
    return ::unlink(path.c_str());
}

FileCalls& systemFileCalls() {
    static FileCalls calls;
    return calls;
}

namespace {

// A link is replaced where its file really lies; a name that is no link stays as given.
std::string realTarget(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    return error ? path : real.string();
}

// A name beside the target that no other writer uses: this process's id and a counter.
std::string temporaryNameFor(const std::string& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    const std::string name = "." + path.filename().string() + "." + std::to_string(::getpid()) +
                             "." + std::to_string(counter.fetch_add(1)) + "." +
                             std::to_string(attempt) + ".tmp";
    return (path.parent_path() / name).string();
}

} // namespace

std::optional<FileReplaceError> replaceFile(const std::string& path, std::string_view bytes,
                                            FileCalls& calls) {
    const std::string target = realTarget(path);
    // The new file takes the old one's permissions; a new name gets the usual 0666 less the umask.
    mode_t mode = 0666;
    struct stat old_file {};
    const bool replacing = ::stat(target.c_str(), &old_file) == 0;
    if (replacing) mode = old_file.st_mode & 07777;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryNameFor(target, attempt);
        fd = calls.createNew(temporary, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return FileReplaceError{path, errno};
    if (replacing) ::fchmod(fd, mode); // the umask may have narrowed it; a failure keeps that

    const auto fail = [&](int error) {
        if (fd >= 0) calls.close(fd);
        calls.unlink(temporary);
        return FileReplaceError{path, error};
    };
    while (!bytes.empty()) {
        const ssize_t written = calls.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return fail(written < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (calls.fsync(fd) != 0) return fail(errno);
    const int closed = calls.close(fd);
    fd = -1;
    if (closed != 0) return fail(errno);
    if (calls.rename(temporary, target) != 0) return fail(errno);
    return std::nullopt;
}

} // namespace tavy
