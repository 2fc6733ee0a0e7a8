#pragma once
// How the practice finds a data file by name: a name without a folder part lies in a given folder
// (the DataDir setting, or the folder of a file-random list). Paths are kept exactly as typed: file
// names are case-sensitive here.

#include <string>
#include <string_view>

namespace tavy {

// About as many characters as fit the 250 pixels of the status bar's first panel.
inline constexpr std::size_t kStatusPathChars = 40;

// True when `name` names a folder as well as a file (it holds a '/').
bool hasFolderPart(std::string_view name);

// The folder part of a path, with its trailing '/'; empty when there is none.
std::string folderPart(std::string_view path);

// `name` itself when it has a folder part, else `folder` (which ends with '/') followed by `name`.
std::string resolveInFolder(std::string_view name, std::string_view folder);

// The path as the status bar shows a played file: when it is longer than `max_chars` characters,
// its leading folders give way to "..." ("/.../DATA/SAMPLE1.TVY"); the file name always stays.
std::string shortenPathForStatus(std::string_view path, std::size_t max_chars = kStatusPathChars);

} // namespace tavy
