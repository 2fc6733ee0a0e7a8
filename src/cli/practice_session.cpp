#include "cli/practice_session.h"

#include "cli/cli_practice_host.h"
#include "cli/cli_view.h"
#include "cli/exit_status.h"
#include "cli/scripted_key.h"
#include "cli/silent_audio.h"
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
#include "settings/settings_model.h"
#include "sound/audio_file_writer.h"
#include "sound/render_sink.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace tavy {

namespace {

// The practice memo, written beside its target and moved into place at the end, so a run that
// fails never leaves half a memo under the name.
class MemoFile {
public:
    explicit MemoFile(std::string path) : m_path(std::move(path)), m_part(m_path + ".part") {
        m_stream.open(m_part, std::ios::binary | std::ios::trunc);
    }
    ~MemoFile() {
        if (!m_done) std::remove(m_part.c_str());
    }
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    bool isOpen() const { return m_stream.is_open(); }
    // False when the memo could not be written or moved into place.
    bool write(const std::string& text) {
        m_stream << text;
        m_stream.close();
        if (!m_stream) return false;
        m_done = std::rename(m_part.c_str(), m_path.c_str()) == 0;
        return m_done;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_part;
    std::ofstream m_stream;
    bool m_done = false;
};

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
    std::ofstream events_file;
    std::ostream* events_stream = nullptr;
    if (options.eventsPath && *options.eventsPath == "-") {
        events_stream = &out;
    } else if (options.eventsPath) {
        events_file.open(*options.eventsPath, std::ios::binary | std::ios::trunc);
        if (!events_file) return badArgument(err, "--events: cannot write " + *options.eventsPath);
        events_stream = &events_file;
    }
    std::unique_ptr<MemoFile> memo_file;
    if (options.memoPath) {
        memo_file = std::make_unique<MemoFile>(*options.memoPath);
        if (!memo_file->isOpen())
            return badArgument(err, "--memo: cannot write " + *options.memoPath);
    }
    std::unique_ptr<AudioFileWriter> wav_writer;
    if (options.wavPath) {
        if (options.realClock)
            return badArgument(err, "--wav: renders on the virtual clock; leave out --clock real "
                                    "and --audio");
        std::string error;
        wav_writer = AudioFileWriter::open(*options.wavPath, error);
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

    EventWriter events(events_stream, options.realClock);
    CliView view(err);
    PracticeChannel timeline(*clock, events, view, options.traceOutput,
                             options.realClock ? Handoff::Block : Handoff::Spin);
    const std::unique_ptr<SettingsModel> settings = openEnvironment(options.configDir, timeline);
    view.setSettings(*settings);
    if (auto error = applySettings(options, *settings)) return badArgument(err, *error);
    sharedRandom().setFixedSeed(options.seed);
    programRandPick(); // built (and seeded) now, as at program start, not in the middle of a run

    PracticeText text;
    SessionPrepare context{*settings, text, timeline, err};
    auto prepared = prepare(context);
    if (const int* status = std::get_if<int>(&prepared)) return *status;
    SessionPlan& plan = std::get<SessionPlan>(prepared);

    std::unique_ptr<AudioSystem> audio;
    RenderSink* render = nullptr;
    if (wav_writer) {
        auto sink = std::make_unique<RenderSink>(*virtual_clock, std::move(wav_writer));
        render = sink.get();
        audio = std::move(sink);
    } else if (options.audio) {
        audio = makeDeviceAudioSystem(*clock, timeline, &timeline);
    } else {
        audio = std::make_unique<SilentAudio>();
    }

    ScriptedKey key;
    // Only a live run drives the PC speaker; anything else emulates its ports silently.
    const SpeakerDevice speaker = options.audio ? findSpeaker() : SpeakerDevice{};
    PracticeOutputs outputs(std::move(audio), speaker, *clock, timeline, &timeline);
    CliPracticeHost host(*settings, timeline, outputs, text, plan.keys.empty() ? nullptr : &key);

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

    // The practice thread cannot move the clock before the main thread consumes its first
    // synchronous call, so `thread` is set before any action can run.
    thread = std::make_unique<ToneThread>(plan.mode, host, *clock, std::move(plan.run));
    timeline.consumeUntilDone(std::move(actions));
    thread.reset();

    int status = kExitRan;
    if (render) {
        std::string error;
        if (!render->finish(error)) {
            err << "tavy-cli: --wav: " << error << '\n';
            status = kExitCouldNotStart;
        }
    }
    if (memo_file && !memo_file->write(view.memo().text())) {
        err << "tavy-cli: --memo: cannot write " << memo_file->path() << '\n';
        status = kExitCouldNotStart;
    }
    if (timeline.overflowCount() > 0)
        err << "tavy-cli: " << timeline.overflowCount()
            << " events were lost: the timeline could not keep up\n";
    if (events_stream) events_stream->flush();
    return status;
}

} // namespace tavy
