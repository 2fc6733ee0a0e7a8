#pragma once
// One practice run by tavy-cli, from the command's options to the exit status: the outputs named on
// the command line, the environment as loaded with --set on top, the clock, the audio system, the
// practice thread, and the CLI's main thread consuming what the practice shows.

#include "cli/key_script.h"
#include "cli/session_options.h"
#include "practice/tone_thread.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavy {

class MessageSink;
class PracticeText;
class SettingsModel;

// What a command asks the session to run.
struct SessionPlan {
    int mode = 0;
    ToneThread::Run run;             // empty: the mode's own run
    std::optional<TimeNs> stopAt;    // Stop pressed at this time on the timeline
    std::vector<KeyChange> keys;     // the keyboard contacts over time
    std::vector<std::string> inputs; // the files the run reads: no output may replace one
};

// What a command may use while it prepares its plan (main thread).
struct SessionPrepare {
    SettingsModel& settings;
    PracticeText& text;
    MessageSink& messages;
    std::ostream& err;
};

// Prepares the plan once the environment is loaded; an exit status instead when it cannot start
// (its message already written).
using PreparePlan = std::function<std::variant<SessionPlan, int>(SessionPrepare&)>;

// Returns the exit status.
int runPracticeSession(const SessionOptions& options, const PreparePlan& prepare, std::ostream& out,
                       std::ostream& err);

} // namespace tavy
