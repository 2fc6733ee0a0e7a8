/*
 * Scores a copied text against the sent one and prints the result as a single JSON line.
 * runCheckCommand reads both inputs and passes them through checkTextOfFile, checkCopy aligns
 * them, and checkJson turns the counts and steps into the object. checkJson must get the same two
 * strings that checkCopy saw, since it turns the check's characters back into text with them.
 */
#include "cli/check_command.h"

#include "cli/exit_status.h"
#include "cli/input_file.h"
#include "training/copy_check.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace tavy {

namespace {

using Json = nlohmann::ordered_json;

// Figures to a thousandth: enough for a percentage, and the same on every machine.
double rounded(double value) {
    // 66.66667 is scaled and rounded to 66667, then divided back to 66.667.
    return std::round(value * 1000.0) / 1000.0;
}

const char* kindName(EditKind kind) {
    switch (kind) {
    case EditKind::Match: return "match";
    case EditKind::Substitution: return "substitution";
    case EditKind::Insertion: return "insertion";
    case EditKind::Deletion: return "deletion";
    }
    return "";
}

Json checkJson(const CopyCheck& check, const std::string& sent, const std::string& copy,
               const std::optional<double>& seconds) {
    Json alignment = Json::array();
    for (const EditStep& step : check.steps) {
        Json entry{{"kind", kindName(step.kind)}};
        // An insertion has no sent character and a deletion no copied one, so that side is null
        // and its index in the step is not used.
        if (step.kind == EditKind::Insertion)
            entry["sent"] = nullptr;
        else
            entry["sent"] = checkCharText(check.sent[step.sent], sent);
        if (step.kind == EditKind::Deletion)
            entry["copy"] = nullptr;
        else
            entry["copy"] = checkCharText(check.copy[step.copy], copy);
        alignment.push_back(std::move(entry));
    }
    Json j{{"sent_chars", check.sent_chars},
           {"copied_chars", check.copied_chars},
           {"matches", check.matches},
           {"substitutions", check.substitutions},
           {"insertions", check.insertions},
           {"deletions", check.deletions},
           {"accuracy_percent", rounded(check.accuracy_percent)}};
    // A missing length or speed is written as null rather than left out, so a reader finds the
    // same keys in every result.
    j["seconds"] = seconds ? Json(*seconds) : Json(nullptr);
    j["chars_per_minute"] =
        check.chars_per_minute ? Json(rounded(*check.chars_per_minute)) : Json(nullptr);
    j["alignment"] = std::move(alignment);
    return j;
}

} // namespace

int runCheckCommand(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    // Standard input can be read to its end only once.
    if (options.sentPath == "-" && options.copyPath == "-")
        return badArgument(err, "check: --sent and --copy cannot both read standard input");
    auto sent = readInputFile("--sent", options.sentPath, err);
    if (const int* status = std::get_if<int>(&sent)) return *status;
    auto copy = readInputFile("--copy", options.copyPath, err);
    if (const int* status = std::get_if<int>(&copy)) return *status;

    const std::string sent_text = checkTextOfFile(std::move(std::get<std::string>(sent)));
    const std::string copy_text = checkTextOfFile(std::move(std::get<std::string>(copy)));
    const CopyCheck check = checkCopy(sent_text, copy_text, options.seconds);
    // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw.
    out << checkJson(check, sent_text, copy_text, options.seconds)
               .dump(-1, ' ', false, Json::error_handler_t::replace)
        << '\n';
    // Flushed before the test, so that an error held back by buffering shows in the stream's
    // state.
    out.flush();
    if (!out) return cannotRun(err, "check: the result could not be written");
    return kExitRan;
}

} // namespace tavy
