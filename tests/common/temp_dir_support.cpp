/*
 * Makes a uniquely named folder under the system's temporary directory, writes files into it and
 * deletes it with its object.
 */
#include "common/temp_dir_support.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace tavy::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavy-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X characters in place, so pattern now holds the real name.
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have removed the owner's rights, without which the folder could not be emptied.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const {
    const auto path = m_path / name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test file");
    return path;
}

} // namespace tavy::test
