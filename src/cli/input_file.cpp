/*
 * Reads a whole text input, or prints why it could not and returns the exit status for the caller
 * to pass on.
 */
#include "cli/input_file.h"

#include "cli/exit_status.h"
#include "practice/regular_file.h"

namespace tavy {

std::variant<std::string, int> readInputFile(std::string_view option,
                                             const std::filesystem::path& path, std::ostream& err) {
    const auto message = [&](const FileProblem& problem) {
        return std::string(option) + ": " + describe(problem);
    };
    // A file really named "-" has to be given as "./-".
    auto opened = path == "-" ? RegularFile::standardInput("standard input")
                              : RegularFile::open(path.string());
    if (const auto* problem = std::get_if<FileProblem>(&opened))
        return badArgument(err, message(*problem));
    auto bytes = std::get<RegularFile>(opened).readAll();
    if (const auto* problem = std::get_if<FileProblem>(&bytes)) {
        // Too much text is a fault of the argument, like a failed open; other read errors are not.
        if (problem->reason == FileProblem::Reason::TooLarge)
            return badArgument(err, message(*problem));
        return cannotRun(err, message(*problem));
    }
    return std::move(std::get<std::string>(bytes));
}

} // namespace tavy
