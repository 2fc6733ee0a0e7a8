/*
 * Writes output files so that a regular target is replaced only once its new content is complete.
 * create() follows symlinks and opens a temporary file beside the target, or the target itself
 * when it is a device or FIFO. The caller fills stream() and must then call commit(), which
 * flushes, checks for errors and renames; without a successful commit the destructor removes the
 * temporary file.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavy {

namespace {

std::string systemReason(int error) {
    return std::strerror(error);
}

// The permissions a new file gets: those of the file it replaces, else the usual ones.
mode_t newFileMode(const struct stat* replaced) {
    if (replaced != nullptr) return replaced->st_mode & 07777;
    // umask can be read only by setting it, so it is put back at once; a file made by another
    // thread in between would miss the mask.
    const mode_t mask = ::umask(0); // tavy-cli writes its outputs from the main thread only
    ::umask(mask);
    // mkstemp creates files as 0600, so the usual mode is worked out here: a mask of 022 gives
    // 0644.
    return 0666 & ~mask;
}

} // namespace

std::string followLinks(const std::string& path) {
    constexpr int kMostLinks = 40; // as the kernel's limit: a loop ends here
    std::filesystem::path file = path;
    std::error_code error;
    for (int i = 0; i < kMostLinks && std::filesystem::is_symlink(file, error); ++i) {
        const std::filesystem::path link = std::filesystem::read_symlink(file, error);
        if (error) break;
        // A relative link counts from the folder that holds it: a/b pointing to c leads to a/c.
        file = link.is_absolute() ? link : file.parent_path() / link;
    }
    return file.lexically_normal().string();
}

std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

std::variant<std::unique_ptr<OutputFile>, std::string> OutputFile::create(const std::string& path) {
    const std::string target = followLinks(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return path + ": フォルダです";
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO without a reader would block the open: refuse it instead of waiting.
        const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return path + ": " + systemReason(errno);
        ::close(fd);
        // The empty temporary name marks direct writing, so commit() skips the rename.
        std::unique_ptr<OutputFile> file(new OutputFile(path, target, {}));
        if (!file->m_stream.is_open()) return path + ": " + systemReason(errno);
        return file;
    }
    std::string temp = target + ".XXXXXX";
    // mkstemp fills in the X's in place. The file shares the target's folder because rename cannot
    // cross file systems.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return path + ": " + systemReason(errno);
    ::fchmod(fd, newFileMode(exists ? &st : nullptr));
    ::close(fd);
    std::unique_ptr<OutputFile> file(new OutputFile(path, target, temp));
    if (!file->m_stream.is_open()) return path + ": " + systemReason(errno);
    return file;
}

OutputFile::OutputFile(std::string path, std::string target, std::string temp)
    : m_path(std::move(path)), m_target(std::move(target)), m_temp(std::move(temp)) {
    m_stream.open(m_temp.empty() ? m_target : m_temp, std::ios::binary | std::ios::trunc);
}

OutputFile::~OutputFile() {
    if (!m_done && !m_temp.empty()) std::remove(m_temp.c_str());
}

bool OutputFile::isSameFileAs(const std::string& other) const {
    const auto mine = fileIdentity(m_target);
    // Two empty optionals compare equal, so without the first test two missing files would count
    // as the same file.
    return mine && mine == fileIdentity(other);
}

std::optional<std::string> OutputFile::commit() {
    // Cleared so that an older error is not reported as the reason; EIO stands in when the flush
    // leaves none.
    errno = 0;
    m_stream.flush();
    const bool written = static_cast<bool>(m_stream);
    const int write_error = errno;
    m_stream.close();
    // Closing can fail as well, so the stream is tested again.
    if (!written || !m_stream) {
        if (!m_temp.empty()) std::remove(m_temp.c_str());
        return systemReason(write_error != 0 ? write_error : EIO);
    }
    if (m_temp.empty()) {
        m_done = true;
        return std::nullopt;
    }
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        // Saved first, since remove() may overwrite errno.
        const int error = errno;
        std::remove(m_temp.c_str());
        return systemReason(error);
    }
    m_done = true;
    return std::nullopt;
}

std::variant<EventsOutput, std::string> openEventsOutput(const std::optional<std::string>& path,
                                                         std::ostream& out) {
    EventsOutput events;
    if (path && *path == "-") {
        events.stream = &out;
    } else if (path) {
        auto created = OutputFile::create(*path);
        if (const auto* error = std::get_if<std::string>(&created)) return "--events: " + *error;
        events.file = std::move(std::get<std::unique_ptr<OutputFile>>(created));
        // The stream lives inside the heap object, so this pointer stays valid when the unique_ptr
        // is moved.
        events.stream = &events.file->stream();
    }
    return events;
}

} // namespace tavy
