#pragma once
// The single-instance lock: an exclusive `flock` on a lock file of a given name in the user's
// runtime folder ($XDG_RUNTIME_DIR; when unset, a folder of this user's own under the system's
// temporary folder). The kernel releases it when the process ends in any way, a crash included,
// so a stale file never blocks a new start.

#include <filesystem>
#include <string>

namespace tavy {

class InstanceLock {
public:
    enum class State {
        Held,     // this process holds the lock
        HeldElse, // another process holds it
        Unusable, // the lock file cannot be made; `error()` says why
    };

    // Tries once, without waiting.
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return m_state; }
    const std::string& error() const { return m_error; }
    const std::filesystem::path& path() const { return m_path; }

    // The folder of the lock files: $XDG_RUNTIME_DIR, or <tmp>/tavy-<uid> (made private).
    static std::filesystem::path lockFolder();

private:
    State m_state = State::Unusable;
    std::string m_error;
    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace tavy
