#include "cli/play_command.h"

#include "cli/exit_status.h"
#include "cli/practice_session.h"
#include "cli/text_argument.h"
#include "platform/cp932_single_byte.h"
#include "practice/practice_context.h"
#include "practice/practice_text.h"
#include "practice/tone_thread.h"
#include "settings/settings_model.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tavy {

namespace {

// The receive mode whose stream carries a --text run: the text is sent as the keyboard-input
// practice sends a keyboard memory.
constexpr int kKeyboardInputMode = 2;
constexpr int kFirstFileMode = 3;

// The memo of an earlier run (UTF-8, as --memo writes it) becomes the text Repeat plays, as the
// main window copies its memo lines into the viewer.
bool loadRepeatText(const std::filesystem::path& path, PracticeText& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    for (const std::string& line : splitTextLines(bytes))
        lines.push_back(practiceBytesFromDisplay(line));
    text.replaceAll(std::move(lines));
    text.TrimBlankLines();
    return true;
}

std::variant<SessionPlan, int> planText(const PlayOptions& options, SessionPrepare& context) {
    auto bytes = textArgumentBytes(*options.text);
    if (!bytes)
        return badArgument(context.err,
                           "--text: only ASCII, half-width katakana, ヰ and ヱ can be sent");
    SessionPlan plan;
    plan.mode = kKeyboardInputMode;
    if (options.stopAfterMs) plan.stopAt = *options.stopAfterMs * kNsPerMs;
    // One receive practice whatever the loop flag says.
    plan.run = [text = std::move(*bytes)](PracticeContext& practice) {
        practice.clearLoop();
        practice.SendText(text);
    };
    return plan;
}

std::variant<SessionPlan, int> planMode(const PlayOptions& options, SessionPrepare& context) {
    SessionPlan plan;
    plan.mode = *options.mode;
    if (options.stopAfterMs) plan.stopAt = *options.stopAfterMs * kNsPerMs;
    SettingsModel& settings = context.settings;

    if (plan.mode == kModeRepeat) {
        if (!options.repeatFile) return badArgument(context.err, "--mode -1: needs --repeat-file");
        if (!loadRepeatText(*options.repeatFile, context.text))
            return badArgument(context.err,
                               "--repeat-file: cannot read " + options.repeatFile->string());
        // A repeat never loops: Repeat unticks the loop box.
        settings.setValue(SettingId::LMode, 0);
    }
    if (plan.mode >= kFirstFileMode) {
        // As Start does: load the data file; its directive replaces the mode.
        const int file_mode =
            context.text.LoadPractice(settings.text(SettingId::DataFile),
                                      settings.text(SettingId::DataDir), context.messages);
        if (file_mode < 0) return kExitCouldNotStart;
        if (file_mode > 0) plan.mode = file_mode;
    }
    if (!options.stopAfterMs) {
        if (plan.mode == kKeyboardInputMode)
            return badArgument(context.err,
                               "--mode 2: no keys arrive, so it never ends; give --stop-after");
        // The speed test measures PARIS once and ignores the loop flag.
        if (plan.mode != kModeSpeedTest && settings.value(SettingId::LMode) != 0)
            return badArgument(context.err, "LMode=1: a loop never ends; give --stop-after");
    }
    return plan;
}

} // namespace

int runPlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    return runPracticeSession(
        options.session,
        [&options](SessionPrepare& context) {
            return options.text ? planText(options, context) : planMode(options, context);
        },
        out, err);
}

} // namespace tavy
