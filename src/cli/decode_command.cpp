#include "cli/decode_command.h"

#include "cli/exit_status.h"
#include "cli/key_script.h"
#include "cli/practice_session.h"

#include <fstream>
#include <string>

namespace tavy {

int runDecodeCommand(const DecodeOptions& options, std::ostream& out, std::ostream& err) {
    std::ifstream in(options.keysPath);
    if (!in) return badArgument(err, "--keys: cannot read " + options.keysPath.string());
    auto parsed = parseKeyScript(in);
    if (const auto* error = std::get_if<KeyScriptError>(&parsed))
        return badArgument(err, "--keys " + options.keysPath.string() + " line " +
                                    std::to_string(error->line) + ": " + error->reason);

    SessionPlan plan;
    plan.mode = kModeSendPractice;
    plan.keys = std::move(std::get<std::vector<KeyChange>>(parsed));
    const TimeNs last_ns = plan.keys.empty() ? 0 : plan.keys.back().t;
    plan.stopAt = last_ns + options.tailMs * kNsPerMs;

    return runPracticeSession(
        options.session, [&plan](SessionPrepare&) { return std::move(plan); }, out, err);
}

} // namespace tavy
