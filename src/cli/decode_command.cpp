/*
 * Turns a key script into a session plan and runs it as send practice. The script is read and
 * parsed first, so a bad line is reported whichever decoder was asked for. The adaptive decoder
 * then takes the key changes alone, while the normal path adds a stop time and hands the plan to
 * the session runner.
 */
#include "cli/decode_command.h"

#include "cli/adaptive_decode.h"
#include "cli/exit_status.h"
#include "cli/input_file.h"
#include "cli/key_script.h"
#include "cli/practice_session.h"

#include <sstream>
#include <string>

namespace tavy {

int runDecodeCommand(const DecodeOptions& options, std::ostream& out, std::ostream& err) {
    auto script = readInputFile("--keys", options.keysPath, err);
    if (const int* status = std::get_if<int>(&script)) return *status;
    std::istringstream in(std::move(std::get<std::string>(script)));
    auto parsed = parseKeyScript(in);
    if (const auto* error = std::get_if<KeyScriptError>(&parsed))
        return badArgument(err, "--keys " + options.keysPath.string() + " line " +
                                    std::to_string(error->line) + ": " + error->reason);

    if (options.adaptive)
        return runAdaptiveDecode(options, std::get<std::vector<KeyChange>>(parsed), out, err);
    if (options.timing) return badArgument(err, "--timing: needs --decoder adaptive");

    SessionPlan plan;
    plan.mode = kModeSendPractice;
    plan.keys = std::move(std::get<std::vector<KeyChange>>(parsed));
    const TimeNs last_ns = plan.keys.empty() ? 0 : plan.keys.back().t;
    // With the last change at 1500 ms and a tail of 500 ms, Stop falls at 2000 ms; an empty script
    // counts the tail from 0.
    plan.stopAt = last_ns + options.tailMs * kNsPerMs;

    if (options.keysPath != "-") plan.inputs.push_back(options.keysPath.string());
    // The lambda moves the plan out, so it can be called only once.
    return runPracticeSession(
        options.session, [&plan](SessionPrepare&) { return std::move(plan); }, out, err);
}

} // namespace tavy
