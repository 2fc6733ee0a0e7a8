#pragma once
// A fresh folder for one test's files, removed with everything in it at the end of the test.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavy::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder, ending with '/' like the DataDir setting.
    std::string folder() const { return m_path.string() + "/"; }
    // Writes `bytes` to the file `name` in the folder and returns its full path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

} // namespace tavy::test
