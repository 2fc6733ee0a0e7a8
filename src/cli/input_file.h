#pragma once
// The text files tavy-cli reads besides the data files (--keys, --repeat-file), under the rules of
// the data files: a regular file only (a FIFO or a device could block or never end; "-" reads
// standard input, so a pipe stays possible), at most kMaxTextFileBytes.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

namespace tavy {

// The whole file. Otherwise the exit status, after one line naming `option`, the path and the
// reason: 2 when the file cannot be opened or is too long, 1 when reading it failed.
std::variant<std::string, int> readInputFile(std::string_view option,
                                             const std::filesystem::path& path, std::ostream& err);

} // namespace tavy
