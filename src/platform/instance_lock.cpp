/*
 * Opens a per-user lock file and tries flock on it once, all in the constructor, which leaves the
 * outcome in m_state. The descriptor stays open for the object's life, since closing it drops the
 * lock.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavy {

std::filesystem::path InstanceLock::lockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    return tmp / ("tavy-" + std::to_string(::getuid()));
}

InstanceLock::InstanceLock(const std::string& name) {
    const std::filesystem::path folder = lockFolder();
    // An empty variable counts as unset, as in lockFolder; the two tests must agree, or the
    // fallback folder would be used unchecked.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr || *std::getenv("XDG_RUNTIME_DIR") == '\0') {
        // The fallback folder is this user's alone: made private, and refused when someone else
        // owns it or it is not a real folder.
        ::mkdir(folder.c_str(), 0700);
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            m_error = folder.string() + ": not a private folder of this user";
            return;
        }
    }
    m_path = folder / name;
    // With O_CLOEXEC a program started from here does not inherit the descriptor, which would keep
    // the lock held after this process ends.
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = m_path.string() + ": " + std::strerror(errno);
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Held;
    } else if (errno == EWOULDBLOCK) {
        m_state = State::HeldElse;
    } else {
        // m_state keeps its initial Unusable here.
        m_error = m_path.string() + ": " + std::strerror(errno);
    }
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) ::close(m_fd); // releases the lock
}

} // namespace tavy
