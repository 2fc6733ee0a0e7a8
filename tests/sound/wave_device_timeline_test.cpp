// The device path keeps the practice's timeline: behind a sound server that starts its stream with
// a burst of callbacks and then asks at its steady pace, every tone and every gap keeps its length,
// and a command that comes late moves the rest of the timeline later instead of cutting a tone.

#include "sound/device_audio_system.h"
#include "sound/midi_support.h"
#include "sound/tone_output_factory.h"
#include "sound/wave_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavy {
namespace {

constexpr int kPeriod = DeviceAudioSystem::kPeriodFrames;
constexpr double kPeriodNs = kPeriod * 1e9 / kMixerRateHz;
constexpr TimeNs kOpenNs = 1'000 * kNsPerMs;
// The practice's first element comes half a second after the output opens the device.
constexpr TimeNs kFirstElementNs = kOpenNs + 500 * kNsPerMs;
// Element lengths and gaps may move by the frame clock's following of the callbacks' jitter.
constexpr std::int64_t kToleranceFrames = 11; // 0.5 ms

// A sound server as the device sees it: it starts the stream with a burst of callbacks that fill
// its buffer, then asks for a period each time one has been played, woken up to 2 ms late.
class FakeServerDevice final : public AudioDevice {
public:
    static constexpr int kBurstPeriods = 16; // a 186 ms buffer
    static constexpr TimeNs kBurstAtNs = kOpenNs + 3 * kNsPerMs;

    static constexpr TimeNs kQueuedNs = static_cast<TimeNs>(kBurstPeriods * kPeriodNs);

    // `max_late_ns`: how late the server wakes the callback; `measures_delay`: whether it says
    // when the callback's first frame is heard, as a sound server's own interface does.
    FakeServerDevice(Renderer& renderer, TimeNs max_late_ns, bool measures_delay)
        : m_renderer(renderer), m_max_late_ns(max_late_ns), m_measures_delay(measures_delay) {}
    void start() override { m_started = true; }
    void drain() override { ++drains; }
    bool failed() const override { return false; }
    int periodFrames() const override { return kPeriod; }
    bool pacedByCallbacks() const override { return false; }
    TimeNs outputDelayNs() const noexcept override {
        return m_measures_delay ? m_delay_ns : kUnknownDelayNs;
    }
    TimeNs queuedNs() const noexcept override { return m_measures_delay ? kQueuedNs : 0; }
    std::uint64_t underflows() const noexcept override { return ran_dry; }

    bool started() const { return m_started; }
    // When the server asks for callback k.
    TimeNs callbackNs(std::int64_t k) {
        // Callback k's first frame is heard once the buffer ahead of it has played.
        const TimeNs line_ns =
            kBurstAtNs + std::llround(static_cast<double>(k - kBurstPeriods + 1) * kPeriodNs);
        TimeNs at = kBurstAtNs + k * 20'000;
        if (k >= kBurstPeriods) {
            m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
            at = line_ns +
                 static_cast<TimeNs>((m_state >> 33) % static_cast<std::uint64_t>(m_max_late_ns));
        }
        m_delay_ns = line_ns + kQueuedNs - at;
        return at;
    }
    // Runs one callback and keeps the left channel as 8-bit levels.
    void callback() {
        std::vector<float> stereo(2 * kPeriod);
        m_renderer.renderAudio(stereo.data(), kPeriod);
        for (int i = 0; i < kPeriod; ++i)
            levels.push_back(static_cast<std::uint8_t>(std::lround(stereo[2 * i] * 128.0f) + 128));
    }

    std::vector<std::uint8_t> levels;
    int drains = 0;
    std::uint64_t ran_dry = 0;

private:
    Renderer& m_renderer;
    TimeNs m_max_late_ns;
    bool m_measures_delay;
    TimeNs m_delay_ns = 0;
    bool m_started = false;
    std::uint64_t m_state = 7;
};

// A tone on the practice's timeline, in ms from the first element.
struct Element {
    int on_ms;
    int off_ms;
};

// The timer thread stalls at an element's tone-on for a while: that command and every one due
// during the stall reach the mixer when it ends.
struct Stall {
    std::size_t element;
    int ms;
};

class DeviceTimelineTest : public ::testing::Test {
protected:
    // Plays `elements` through the server and returns the tones found in its output.
    std::vector<ToneRun> play(const std::vector<Element>& elements,
                              std::optional<Stall> stall = {}) {
        FakeServerDevice* device = nullptr;
        DeviceAudioSystem audio(m_clock, m_messages, &m_trace,
                                [&device, this](int, int, int, AudioUse,
                                                AudioDevice::Renderer& renderer, std::string&) {
                                    auto made = std::make_unique<FakeServerDevice>(
                                        renderer, m_max_late_ns, m_measures_delay);
                                    device = made.get();
                                    return std::unique_ptr<AudioDevice>(std::move(made));
                                });
        m_clock.now_ns = kOpenNs;
        Mixer* mixer = audio.openDevice(0);
        EXPECT_TRUE(mixer && device && device->started());
        if (!mixer || !device) return {};
        const std::vector<std::uint8_t> square(30 * kSlotFrameBytes, 200);
        EXPECT_TRUE(mixer->createBuffer(0, square));
        mixer->setSlotsRunning(true);

        // The commands in the order the timer thread posts them, at their times or at the end
        // of the stall.
        struct Command {
            TimeNs posted;
            TimeNs t;
            bool on;
        };
        std::vector<Command> commands;
        for (const Element& e : elements) {
            commands.push_back({0, kFirstElementNs + e.on_ms * kNsPerMs, true});
            commands.push_back({0, kFirstElementNs + e.off_ms * kNsPerMs, false});
        }
        for (Command& command : commands) {
            command.posted = command.t;
            if (!stall) continue;
            const TimeNs from = kFirstElementNs + elements[stall->element].on_ms * kNsPerMs;
            const TimeNs until = from + stall->ms * kNsPerMs;
            if (command.t >= from && command.t < until) command.posted = until;
        }

        const TimeNs end = kFirstElementNs + (elements.back().off_ms + 500) * kNsPerMs;
        std::size_t next = 0;
        for (std::int64_t k = 0;; ++k) {
            const TimeNs at = device->callbackNs(k);
            if (at > end) break;
            for (; next < commands.size() && commands[next].posted <= at; ++next) {
                m_clock.now_ns = commands[next].posted;
                if (commands[next].on)
                    mixer->play(0, true, commands[next].t);
                else
                    mixer->stop(0, commands[next].t);
            }
            m_clock.now_ns = at;
            device->callback();
        }
        m_steps = mixer->latencySteps();
        const auto runs = findTones(device->levels);
        audio.closeDevice();
        return runs;
    }

    // Checks every tone's length and every gap against the elements' own; the gap before a
    // stalled element is where the timeline moved later, so it only grows.
    static void expectTimelineKept(const std::vector<ToneRun>& runs,
                                   const std::vector<Element>& elements,
                                   std::optional<Stall> stall = {},
                                   std::int64_t tolerance_frames = kToleranceFrames) {
        ASSERT_EQ(runs.size(), elements.size());
        const auto frames = [](int ms) { return frameOfMs(ms); };
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_NEAR(runs[i].end - runs[i].begin,
                        frames(elements[i].off_ms) - frames(elements[i].on_ms), tolerance_frames)
                << "element " << i;
            if (i == 0) continue;
            const std::int64_t gap = frames(elements[i].on_ms) - frames(elements[i - 1].off_ms);
            if (stall && stall->element == i)
                EXPECT_GT(runs[i].begin - runs[i - 1].end, gap + tolerance_frames);
            else
                EXPECT_NEAR(runs[i].begin - runs[i - 1].end, gap, tolerance_frames)
                    << "gap before element " << i;
        }
    }

    SteppedClock m_clock;
    RecordingMessages m_messages;
    RecordingTrace m_trace;
    TimeNs m_max_late_ns = 2 * kNsPerMs;
    bool m_measures_delay = false;
    std::uint64_t m_steps = 0;
};

// "C" and "Q" at 500 characters per minute (a unit of 12 ms), sent half a second after opening.
std::vector<Element> cq() {
    std::vector<Element> elements;
    int t = 0;
    for (const char* code : {"-.-.", "--.-"}) {
        for (const char* c = code; *c; ++c) {
            const int units = *c == '-' ? 3 : 1;
            elements.push_back({t, t + 12 * units});
            t += 12 * (units + 1);
        }
        t += 24; // the letter gap is 3 units
    }
    return elements;
}

TEST_F(DeviceTimelineTest, afterTheServersStartUpBurst_everyToneAndGapKeepsItsLength) {
    const auto elements = cq();
    expectTimelineKept(play(elements), elements);
    EXPECT_EQ(m_steps, 0u);
    EXPECT_TRUE(m_trace.outs.empty());
}

TEST_F(DeviceTimelineTest, aLateCommand_movesTheRestOfTheTimelineLater_andIsTraced) {
    // The timer stalls for 40 ms at the third element's tone-on, whose frame is then long
    // rendered; the whole dash (36 ms) falls in the stall.
    const auto elements = cq();
    const Stall stall{2, 40};
    expectTimelineKept(play(elements, stall), elements, stall);
    EXPECT_EQ(m_steps, 1u);
    ASSERT_EQ(m_trace.outs.size(), 1u);
    EXPECT_EQ(m_trace.outs[0].op, "latency");
    ASSERT_EQ(m_trace.outs[0].args.size(), 2u);
    EXPECT_EQ(m_trace.outs[0].args[0], 1);
    // It sounded at once: no more than the lateness less the device's latency was added.
    EXPECT_GT(m_trace.outs[0].args[1], 0);
    EXPECT_LE(m_trace.outs[0].args[1], 40'000);
}

TEST_F(DeviceTimelineTest,
       aServerThatSaysWhenFramesAreHeard_keepsEveryEdgeToTheFrame_howeverLateItsWakeUps) {
    // Wake-ups up to most of a period late: the server's own account of when the next frame is
    // heard makes each callback's time exact, where following the callbacks would smear it.
    m_max_late_ns = 10 * kNsPerMs;
    m_measures_delay = true;
    const auto elements = cq();
    expectTimelineKept(play(elements), elements, {}, 1);
    EXPECT_EQ(m_steps, 0u);
}

TEST_F(DeviceTimelineTest, aToneThatFollowsTheKey_opensTheDeviceForIt) {
    struct Case {
        int snd_sel;
        bool follows_key;
        AudioUse expected;
    };
    for (const Case& c :
         {Case{3, false, AudioUse::Listening}, Case{3, true, AudioUse::FollowingKey},
          Case{2, false, AudioUse::Listening}, Case{2, true, AudioUse::FollowingKey}}) {
        std::optional<AudioUse> opened_for;
        int period_frames = 0;
        DeviceAudioSystem audio(
            m_clock, m_messages, nullptr,
            [&opened_for, &period_frames](int, int, int period, AudioUse use,
                                          AudioDevice::Renderer& renderer, std::string&) {
                opened_for = use;
                period_frames = period;
                return std::unique_ptr<AudioDevice>(
                    std::make_unique<FakeServerDevice>(renderer, 2 * kNsPerMs, false));
            });
        ToneParams params;
        params.SndSel = c.snd_sel;
        params.FollowsKey = c.follows_key;
        auto output =
            makeToneOutput(params, OutputDevices{audio, m_clock, {}, m_messages, nullptr});
        ASSERT_NE(output, nullptr);
        output->setTone(params.ToneNo, params.ToneKey, params.ToneVol, params.ToneEco);
        output->toneOn(0, m_clock.now());
        output.reset();
        EXPECT_EQ(opened_for, c.expected)
            << "SndSel " << c.snd_sel << ", follows key " << c.follows_key;
        // Each period queued is heard as the key's delay: the key's are shorter.
        EXPECT_EQ(period_frames, c.follows_key ? DeviceAudioSystem::kKeyPeriodFrames
                                               : DeviceAudioSystem::kPeriodFrames);
    }
}

TEST_F(DeviceTimelineTest, aDeviceThatRanDry_isTracedWhenItCloses) {
    struct Case {
        std::uint64_t ran_dry;
        bool traced;
    };
    for (const Case& c : {Case{0, false}, Case{3, true}}) {
        m_trace.outs.clear();
        FakeServerDevice* device = nullptr;
        DeviceAudioSystem audio(
            m_clock, m_messages, &m_trace,
            [&device](int, int, int, AudioUse, AudioDevice::Renderer& renderer, std::string&) {
                auto made = std::make_unique<FakeServerDevice>(renderer, 2 * kNsPerMs, true);
                device = made.get();
                return std::unique_ptr<AudioDevice>(std::move(made));
            });
        ASSERT_NE(audio.openDevice(0), nullptr);
        device->ran_dry = c.ran_dry;
        audio.closeDevice();
        if (!c.traced) {
            EXPECT_TRUE(m_trace.outs.empty());
            continue;
        }
        ASSERT_EQ(m_trace.outs.size(), 1u);
        EXPECT_EQ(m_trace.outs[0].op, "underflow");
        ASSERT_EQ(m_trace.outs[0].args.size(), 3u);
        EXPECT_EQ(m_trace.outs[0].args[0], 3);
        // And what the device kept queued when it opened and when it closed, in microseconds.
        EXPECT_EQ(m_trace.outs[0].args[1], FakeServerDevice::kQueuedNs / 1000);
        EXPECT_EQ(m_trace.outs[0].args[2], FakeServerDevice::kQueuedNs / 1000);
    }
}

TEST_F(DeviceTimelineTest, playingOut_drainsTheDevice_onlyWhenNoOtherOutputUsesIt) {
    FakeServerDevice* device = nullptr;
    DeviceAudioSystem audio(
        m_clock, m_messages, nullptr,
        [&device](int, int, int, AudioUse, AudioDevice::Renderer& renderer, std::string&) {
            auto made = std::make_unique<FakeServerDevice>(renderer, 2 * kNsPerMs, false);
            device = made.get();
            return std::unique_ptr<AudioDevice>(std::move(made));
        });
    ASSERT_NE(audio.openDevice(0), nullptr); // WAVE
    ASSERT_NE(audio.openDevice(0), nullptr); // and the built-in synthesizer
    audio.playOut();
    EXPECT_EQ(device->drains, 0) << "the other output still sounds";
    audio.closeDevice();
    audio.playOut();
    EXPECT_EQ(device->drains, 1);
    audio.closeDevice();
}

} // namespace
} // namespace tavy
