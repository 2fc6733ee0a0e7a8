/*
 * Parses the command line with CLI11 and hands it to the matching command. runCli declares the
 * subcommands, bound to local option structs, checks the first word itself, parses, then settles
 * the values that parsing alone cannot and returns the status of the command it ran. play and
 * decode share addSessionOptions and finishSessionOptions, each with its own SessionOptions and
 * SessionExtras. CLI11 writes into these locals by reference, so they must be declared before the
 * parse and stay in place through it.
 */
#include "cli/cli_app.h"

#include "cli/check_command.h"
#include "cli/decode_command.h"
#include "cli/exit_status.h"
#include "cli/play_command.h"
#include "cli/settings_command.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace tavy {

namespace {

// The seed is parsed as 64 bits and limited to this, so a negative or too large number is refused
// rather than wrapped by the later cast to 32 bits.
constexpr std::int64_t kMaxSeed = std::numeric_limits<std::uint32_t>::max();

// Parsed values that need a step before they land in the options.
struct SessionExtras {
    std::string clock = "virtual";
    std::optional<std::int64_t> seed;
};

void addSessionOptions(CLI::App& command, SessionOptions& options, SessionExtras& extras) {
    command.add_option("--config", options.configDir,
                       "settings folder (read DIR/TESSIL/TAVY.conf; never written)");
    command.add_option("--speed", options.speed, "speed in characters per minute (ToneSpdExe)");
    // Takes one value per --set: an option bound to a vector would otherwise go on to take the
    // words that follow as further values.
    command.add_option("--set", options.sets, "NAME=VALUE: a setting or main-window control")
        ->allow_extra_args(false);
    command.add_option("--clock", extras.clock, "virtual (default) or real")
        ->check(CLI::IsMember({"virtual", "real"}));
    command.add_option("--events", options.eventsPath, "timeline as JSON Lines (- for stdout)");
    command.add_option("--memo", options.memoPath, "practice memo as the window shows it");
    command.add_option("--wav", options.wavPath, "render the sound to an audio file");
    command.add_flag("--audio", options.audio, "play on the default sound device (real clock)");
    command.add_option("--seed", extras.seed, "seed of the random generator")
        ->check(CLI::Range(std::int64_t{0}, kMaxSeed));
    command.add_flag("--trace-output", options.traceOutput,
                     "add the output-level operations to the timeline");
    command.add_flag("--monotonic-origin", options.monotonicOrigin,
                     "with the real clock: put the timeline's origin on CLOCK_MONOTONIC");
}

void finishSessionOptions(SessionOptions& options, const SessionExtras& extras) {
    // --audio wins over --clock virtual, since a sound device plays in real time.
    options.realClock = extras.clock == "real" || options.audio;
    // Without --seed the option keeps the value SessionOptions starts with.
    if (extras.seed) options.seed = static_cast<std::uint32_t>(*extras.seed);
}

} // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           StopSignals* signals) {
    CLI::App app{"TAVY-Pro: Morse practice without a window", "tavy-cli"};
    // Requires exactly one subcommand, which is what lets the end of runCli take settings as the
    // only case left.
    app.require_subcommand(1);

    PlayOptions play;
    SessionExtras play_extras;
    CLI::App* play_command = app.add_subcommand("play", "run one practice");
    addSessionOptions(*play_command, play.session, play_extras);
    play_command->add_option("--text", play.text,
                             "send this text (ASCII, half-width kana, ヰ, ヱ)");
    play_command->add_option("--mode", play.mode, "practice mode: -2 speed test, -1 repeat, 0-7")
        ->check(CLI::Range(-2, 7));
    play_command->add_option("--repeat-file", play.repeatFile,
                             "memo whose text --mode -1 repeats (- for standard input)");
    play_command->add_option("--stop-after", play.stopAfterMs, "press Stop at this time (ms)")
        ->check(CLI::Range(std::int64_t{0}, kLongestRunMs));

    DecodeOptions decode;
    SessionExtras decode_extras;
    CLI::App* decode_command = app.add_subcommand("decode", "run send practice on a scripted key");
    addSessionOptions(*decode_command, decode.session, decode_extras);
    decode_command
        ->add_option("--keys", decode.keysPath,
                     "lines \"T BITS\" (ms, contacts); - for standard input")
        ->required();
    decode_command->add_option("--tail", decode.tailMs, "stop this many ms after the last line")
        ->check(CLI::Range(std::int64_t{0}, kLongestRunMs));

    // Stays a word so that IsMember can check it; after the parse it becomes the flag
    // decode.adaptive.
    std::string decoder = "straight";
    decode_command
        ->add_option("--decoder", decoder,
                     "straight (the send practice's, default) or adaptive (learns the hand)")
        ->check(CLI::IsMember({"straight", "adaptive"}));
    decode_command->add_flag("--timing", decode.timing,
                             "with --decoder adaptive: the sending's timing as events");

    CheckOptions check;
    CLI::App* check_command =
        app.add_subcommand("check", "score a copy against what was sent (JSON)");
    check_command->add_option("--sent", check.sentPath, "the sent text (- for standard input)")
        ->required();
    check_command->add_option("--copy", check.copyPath, "the copy (- for standard input)")
        ->required();
    check_command->add_option("--seconds", check.seconds, "the practice's length, for the speed")
        ->check(CLI::Range(0.001, 86400.0));

    SettingsCommandOptions settings;
    CLI::App* settings_command =
        app.add_subcommand("settings", "print the device survey and the settings as loaded");
    settings_command->add_option("--config", settings.configDir, "settings folder");

    // CLI11 would only say that a command is missing; name the word it did not know.
    if (argc > 1 && argv[1][0] != '-') {
        // Only a first word without a leading dash gets here, so --help goes on to the parser. The
        // match is left to CLI11's own name test.
        const auto& commands = app.get_subcommands(
            [&](const CLI::App* command) { return command->check_name(argv[1]); });
        if (commands.empty()) return badArgument(err, std::string("unknown command: ") + argv[1]);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) { // --help
        // Success derives from ParseError, so it has to be caught first; otherwise --help would be
        // reported as a bad argument.
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        return badArgument(err, e.what());
    }

    // This is no command-line option, so it is set by hand once the parse has succeeded; it may be
    // null.
    play.session.stopSignals = signals;
    decode.session.stopSignals = signals;
    if (*play_command) {
        // The clock and the seed reach the session options only here, so this must come before the
        // command runs.
        finishSessionOptions(play.session, play_extras);
        // Equal means both were given or neither: --text alone compares true with false and
        // passes.
        if (play.text.has_value() == play.mode.has_value())
            return badArgument(err, "play: give exactly one of --text and --mode");
        return runPlayCommand(play, out, err);
    }
    if (*decode_command) {
        finishSessionOptions(decode.session, decode_extras);
        decode.adaptive = decoder == "adaptive";
        return runDecodeCommand(decode, out, err);
    }
    if (*check_command) {
        return runCheckCommand(check, out, err);
    }
    return runSettingsCommand(settings, out, err);
}

} // namespace tavy
