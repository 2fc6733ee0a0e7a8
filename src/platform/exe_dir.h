#pragma once
// `ExeDir`: the program's data folder, where TAVY.TXT and DATA/ lie. In the build tree that is the
// executable's own folder; installed, it is <prefix>/share/tavy/ beside <prefix>/bin/.

#include <filesystem>
#include <string>

namespace tavy {

// The data folder for an executable at `exe` (an absolute path), ending in "/": the executable's
// folder when a DATA folder lies beside it, else <exe folder>/../share/tavy/.
std::string exeDirFor(const std::filesystem::path& exe);

// The data folder of the running program (found through /proc/self/exe).
std::string ExeDir();

} // namespace tavy
