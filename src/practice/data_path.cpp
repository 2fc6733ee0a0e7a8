/*
 * Splits, joins and shortens paths as plain text, without asking the file system. Only '/'
 * separates folders.
 */
#include "practice/data_path.h"

namespace tavy {

bool hasFolderPart(std::string_view name) {
    return name.find('/') != std::string_view::npos;
}

std::string folderPart(std::string_view path) {
    const auto slash = path.rfind('/');
    // The slash is kept so that the result can go straight into resolveInFolder, which adds none
    // of its own.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string resolveInFolder(std::string_view name, std::string_view folder) {
    if (hasFolderPart(name)) return std::string(name);
    std::string path(folder);
    path += name;
    return path;
}

namespace {

// Characters of UTF-8 text: every byte but the continuation bytes starts one.
std::size_t charCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        // Continuation bytes have the form 10xxxxxx, so a three-byte kana counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

} // namespace

std::string shortenPathForStatus(std::string_view path, std::size_t max_chars) {
    if (charCount(path) <= max_chars) return std::string(path);
    const std::string_view ellipsis = "...";
    const auto root_end = path.starts_with('/') ? std::size_t{1} : std::size_t{0};
    const std::string_view root = path.substr(0, root_end);
    // Drop whole leading folders until the rest fits beside the root and the ellipsis.
    std::string_view rest = path.substr(root_end);
    for (;;) {
        const auto slash = rest.find('/');
        // Only the file name is left; it stays whole even when the result exceeds max_chars.
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
        // The 1 is the '/' after the ellipsis. With a limit of 15, "/home/user/DATA/A.TVY" drops
        // "home/" (20 characters, too long), then "user/", and "/.../DATA/A.TVY" fits exactly.
        if (root.size() + ellipsis.size() + 1 + charCount(rest) <= max_chars) break;
    }
    std::string shown(root);
    shown += ellipsis;
    shown += '/';
    shown += rest;
    return shown;
}

} // namespace tavy
