#pragma once
// The maker's home page, opened by the Help menu's "TESSILホームページ". Until the project has a
// public page it is the user's guide installed with the program, so the item always opens a page
// that exists.

#include <string>
#include <string_view>

class QUrl;

namespace tavy {

// The user's guide, in the program's data folder.
inline constexpr std::string_view kHomePageFile = "README.md";

// The home page's address for a program whose data folder is `exe_dir`.
QUrl homePageUrl(const std::string& exe_dir);

} // namespace tavy
