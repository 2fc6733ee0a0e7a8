#include "platform/exe_dir.h"

#include <system_error>

namespace tavy {

std::string exeDirFor(const std::filesystem::path& exe) {
    const std::filesystem::path folder = exe.parent_path();
    std::error_code error;
    if (std::filesystem::is_directory(folder / "DATA", error)) return folder.string() + "/";
    return (folder.parent_path() / "share" / "tavy").string() + "/";
}

std::string ExeDir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc the current folder is the best guess at where the program was started.
    if (error) return exeDirFor(std::filesystem::current_path(error) / "tavy");
    return exeDirFor(exe);
}

} // namespace tavy
