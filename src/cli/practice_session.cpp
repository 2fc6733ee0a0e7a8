#include "cli/practice_session.h"

#include "cli/cli_practice_host.h"
#include "cli/cli_view.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/scripted_key.h"
#include "cli/silent_audio.h"
#include "cli/stop_signals.h"
#include "history/lesson_settings.h"
#include "host/environment.h"
#include "host/event_writer.h"
#include "host/practice_channel.h"
#include "host/practice_outputs.h"
#include "platform/real_clock.h"
#include "platform/speaker_survey.h"
#include "platform/virtual_clock.h"
#include "practice/practice_text.h"
#include "practice/rand_pick.h"
#include "practice/random_source.h"
#include "settings/config_file_store.h"
#include "settings/settings_model.h"
#include "sound/audio_file_writer.h"
#include "sound/render_sink.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace tavy {

namespace {

// The first tone output a render records: 2 MIDI (the built-in synthesizer) and 3 WAVE sound in
// the mixer; 0 (none) and 1 (the PC speaker) never reach it.
constexpr int kFirstRecordedOutput = 2;

// The target of --wav as it will be written: a symlink leads to its file, which is replaced
// where it lies. A folder or a device is refused: the render is built beside its target and
// moved over it, which must never replace a device node. Returns the refusal, or sets `target`.
std::optional<std::string> resolveWavTarget(const std::string& path, std::string& target) {
    std::error_code error;
    target = followLinks(path);
    const auto status = std::filesystem::status(target, error);
    if (std::filesystem::is_directory(status)) return path + ": フォルダです";
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return path + ": 通常のファイルではないので書き出せません";
    return std::nullopt;
}

// The first output that would replace one of the inputs, named for the message.
std::optional<std::string>
outputOverInput(const std::vector<std::pair<std::string, std::string>>& outputs,
                const std::vector<std::string>& inputs) {
    for (const auto& [option, path] : outputs) {
        const auto output = fileIdentity(path);
        if (!output) continue;
        for (const std::string& input : inputs) {
            if (fileIdentity(input) == output)
                return option + ": " + path + " は入力ファイル " + input + " と同じファイルです";
        }
    }
    return std::nullopt;
}

// Applies --speed, then every --set in order, as changes in the dialog would be made.
std::optional<std::string> applySettings(const SessionOptions& options, SettingsModel& settings) {
    if (options.speed) {
        if (auto error = settings.setFromArgument("ToneSpdExe", *options.speed))
            return "--speed: " + *error;
    }
    for (const std::string& set : options.sets) {
        const auto equals = set.find('=');
        if (equals == std::string::npos) return "--set " + set + ": expected NAME=VALUE";
        if (auto error = settings.setFromArgument(std::string_view(set).substr(0, equals),
                                                  std::string_view(set).substr(equals + 1)))
            return "--set " + *error;
    }
    return std::nullopt;
}

} // namespace

int runPracticeSession(const SessionOptions& options, const PreparePlan& prepare, std::ostream& out,
                       std::ostream& err) {
    // The outputs first, so a path that cannot be written is a bad argument before anything runs.
    // Each is written under a temporary name and replaces its target only at the end.
    auto opened_events = openEventsOutput(options.eventsPath, out);
    if (const auto* error = std::get_if<std::string>(&opened_events))
        return badArgument(err, *error);
    std::unique_ptr<OutputFile> events_file = std::move(std::get<EventsOutput>(opened_events).file);
    std::ostream* const events_stream = std::get<EventsOutput>(opened_events).stream;
    std::unique_ptr<OutputFile> memo_file;
    if (options.memoPath) {
        auto created = OutputFile::create(*options.memoPath);
        if (const auto* error = std::get_if<std::string>(&created))
            return badArgument(err, "--memo: " + *error);
        memo_file = std::move(std::get<std::unique_ptr<OutputFile>>(created));
    }
    std::unique_ptr<AudioFileWriter> wav_writer;
    std::string wav_target;
    if (options.wavPath) {
        if (options.realClock)
            return badArgument(err, "--wav: renders on the virtual clock; leave out --clock real "
                                    "and --audio");
        if (auto refusal = resolveWavTarget(*options.wavPath, wav_target))
            return badArgument(err, "--wav: " + *refusal);
        std::string error;
        wav_writer = AudioFileWriter::open(wav_target, error);
        if (!wav_writer) return badArgument(err, "--wav: " + error);
    }

    std::unique_ptr<VirtualClock> virtual_clock;
    std::unique_ptr<RealClock> real_clock;
    Clock* clock = nullptr;
    if (options.realClock) {
        real_clock = std::make_unique<RealClock>();
        clock = real_clock.get();
    } else {
        virtual_clock = std::make_unique<VirtualClock>();
        clock = virtual_clock.get();
    }

    if (options.monotonicOrigin && !options.realClock)
        return badArgument(err, "--monotonic-origin: needs --clock real or --audio");
    EventWriter events(events_stream, options.realClock);
    // Lets a recording timed on the same clock be laid against the timeline.
    if (options.monotonicOrigin) events.writeMonotonicOrigins(real_clock->monotonicZero());
    CliView view(err);
    PracticeChannel timeline(*clock, events, view, options.traceOutput,
                             options.realClock ? Handoff::Block : Handoff::Spin);
    const std::unique_ptr<SettingsModel> settings = openEnvironment(options.configDir, timeline);
    view.setSettings(*settings);
    if (auto error = applySettings(options, *settings)) return badArgument(err, *error);
    if (wav_writer && settings->value(SettingId::SndSel) < kFirstRecordedOutput)
        return badArgument(err,
                           "--wav: SndSel=" + std::to_string(settings->value(SettingId::SndSel)) +
                               " is not recorded; a render records SndSel=2 (MIDI) and "
                               "SndSel=3 (WAVE)");
    sharedRandom().setFixedSeed(options.seed);
    programRandPick(); // built (and seeded) now, as at program start, not in the middle of a run

    PracticeText text;
    SessionPrepare context{*settings, text, timeline, err};
    auto prepared = prepare(context);
    if (const int* status = std::get_if<int>(&prepared)) return *status;
    SessionPlan& plan = std::get<SessionPlan>(prepared);
    plan.inputs.push_back(ConfigFileStore::fileFor(options.configDir).string());
    std::vector<std::pair<std::string, std::string>> output_paths;
    if (events_file) output_paths.emplace_back("--events", events_file->path());
    if (memo_file) output_paths.emplace_back("--memo", memo_file->path());
    if (wav_writer) output_paths.emplace_back("--wav", wav_target);
    if (auto clash = outputOverInput(output_paths, plan.inputs)) return badArgument(err, *clash);
    // A signal while loading: nothing has run, nothing is written.
    if (options.stopSignals && options.stopSignals->caught() != 0) return kExitCouldNotStart;

    // Only a live run drives the PC speaker; anything else emulates its ports silently.
    const SpeakerDevice speaker = options.audio ? findSpeaker() : SpeakerDevice{};
    RenderSink* render = nullptr;
    const auto make_audio = [&](MessageSink& messages) -> std::unique_ptr<AudioSystem> {
        if (wav_writer) {
            auto sink = std::make_unique<RenderSink>(*virtual_clock, std::move(wav_writer));
            render = sink.get();
            return sink;
        }
        if (options.audio) return makeDeviceAudioSystem(*clock, messages, &timeline);
        return std::make_unique<SilentAudio>();
    };
    PracticeOutputs outputs(make_audio, speaker, *clock, timeline, &timeline);
    ScriptedKey key;
    CliPracticeHost host(*settings, timeline, outputs, text, *clock,
                         plan.keys.empty() ? nullptr : &key);
    // A lesson of random groups draws its characters alike: the command line keeps no history.
    if (plan.mode == kModeRandomGroups) host.setLessonDraw(lessonDrawOf(*settings, {}));

    // The timed actions: the script's key changes, then Stop (at one instant, key changes and Stop
    // come before the tick). A virtual run schedules them on the clock; the tone stream is built
    // at its time 0, before the clock first moves.
    std::unique_ptr<ToneThread> thread;
    std::vector<TimedAction> actions;
    for (const KeyChange& change : plan.keys)
        actions.push_back({change.t, [&key, bits = change.bits] { key.press(bits); }});
    if (plan.stopAt) actions.push_back({*plan.stopAt, [&thread] { thread->Terminate(); }});
    if (virtual_clock) {
        for (TimedAction& action : actions)
            virtual_clock->at(action.t, std::move(action.action));
        actions.clear();
        virtual_clock->setDrainGate([&timeline] { timeline.waitUntilDrained(); });
    }

    // `thread` is set before its start, so before any action can use it.
    host.preparePractice(plan.mode);
    thread = std::make_unique<ToneThread>(plan.mode, host, *clock, std::move(plan.run));
    thread->start();
    // A signal presses Stop; the run then ends and finishes its outputs as any stopped run does.
    if (options.stopSignals) options.stopSignals->setStopAction([&thread] { thread->Terminate(); });
    timeline.consumeUntilDone(std::move(actions));
    if (options.stopSignals) options.stopSignals->setStopAction({});
    thread.reset();

    int status = kExitRan;
    if (outputs.failed())
        status = cannotRun(
            err, "the tone output (SndSel=" + std::to_string(settings->value(SettingId::SndSel)) +
                     ") failed; the practice was not heard or recorded");
    if (render) {
        std::string error;
        if (!render->finish(error)) status = cannotRun(err, "--wav: " + error);
    }
    if (memo_file) {
        memo_file->stream() << view.memo().text();
        if (auto error = memo_file->commit())
            status = cannotRun(err, "--memo: " + memo_file->path() + ": " + *error);
    }
    if (timeline.overflowCount() > 0)
        err << "tavy-cli: " << timeline.overflowCount()
            << " events were lost: the timeline could not keep up\n";
    const std::string events_name = events_file ? events_file->path() : "-";
    if (auto error = events.finish()) {
        status = cannotRun(err, "--events " + events_name + ": " + *error);
    } else if (events_file) {
        if (auto commit_error = events_file->commit())
            status = cannotRun(err, "--events " + events_name + ": " + *commit_error);
    }
    return status;
}

} // namespace tavy
