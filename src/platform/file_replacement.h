#pragma once
// Writing a file as a whole: the new bytes go to a temporary file beside the target, reach the
// disk, and only then take the target's name by rename. A reader sees the old file or the new one,
// never half of either, and a failure at any step leaves the old file exactly as it was.
//
// The system calls go through `FileCalls`, so a test can make any one of them fail (as a full disk
// or a read-only folder would) even when it runs as root.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tavy {

class FileCalls {
public:
    virtual ~FileCalls() = default;
    // open(2) with O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC and `mode` (the umask applies).
    virtual int createNew(const std::string& path, mode_t mode);
    virtual ssize_t write(int fd, const char* bytes, std::size_t count);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
};

// The real system calls.
FileCalls& systemFileCalls();

struct FileReplaceError {
    std::string path; // the file that could not be written
    int error = 0;    // errno of the step that failed
};

// Puts `bytes` in place as the file `path`. An existing file keeps its permissions; a link is
// followed, so the file it points to is replaced and the link stays. Returns the failure, if any,
// after removing the temporary file.
std::optional<FileReplaceError> replaceFile(const std::string& path, std::string_view bytes,
                                            FileCalls& calls = systemFileCalls());

} // namespace tavy
