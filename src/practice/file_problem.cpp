/*
 * Turns a file problem into one line of Japanese text, with the path in front when there is one.
 */
#include "practice/file_problem.h"

#include "practice/regular_file.h"

#include <cstring>

namespace tavy {

namespace {

std::string reasonText(const FileProblem& problem) {
    using R = FileProblem::Reason;
    switch (problem.reason) {
    case R::NoName: return "データファイルが指定されていません";
    case R::Missing: return "ファイルがありません";
    case R::NoPermission: return "読み取りの権限がありません";
    case R::Folder: return "フォルダです";
    case R::NotRegular: return "通常のファイルではありません（FIFO やデバイスなど）";
    case R::TooLarge:
        return "大きすぎます（上限は " + std::to_string(kMaxTextFileBytes / (1024 * 1024)) +
               " MiB）";
    case R::SystemError:
        // Uses the errno stored in the problem, since later calls may have changed the global one.
        return std::string("読み取れません（") + std::strerror(problem.error) + "）";
    case R::OutOfMemory: return "読み込むメモリが足りません";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn about
    // an unhandled reason.
    return {};
}

} // namespace

std::string describe(const FileProblem& problem) {
    if (problem.path.empty()) return reasonText(problem);
    return problem.path + ": " + reasonText(problem);
}

} // namespace tavy
