// The practice thread's frame on the virtual clock: its send path, its waits, the send-practice
// run and the order of its start and end. Expected times are worked out by hand: the stream is
// built at 0 and ticks every unit (speed 50: 120 ms); each run begins after a 500 ms sleep; the
// drain wait looks every 250 ms; Finish every 100 ms, then 100 ms more.

#include "tone_thread_host_support.h"

#include "common/process_threads_support.h"

#include "platform/virtual_clock.h"
#include "practice/tone_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavy::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ToneThreadTest : public ::testing::Test {
protected:
    // Runs one practice to its end.
    void run(int mode, ToneThread::Run text_run = {}) {
        ToneThread thread(mode, host, clock, std::move(text_run));
        m_thread = &thread;
        thread.start();
        host.waitDone();
        measured_ms = thread.MeasuredMs();
        key_after_end = thread.PutKey(0x41);
        m_thread = nullptr;
    }
    // Presses Stop at time t (ms) on the timeline.
    void stopAt(long t_ms) {
        clock.at(t_ms * kNsPerMs, [this] { m_thread->Terminate(); });
    }
    // A key pushed at time t (ms), as the main window pushes it.
    void keyAt(long t_ms, std::uint16_t key) {
        clock.at(t_ms * kNsPerMs, [this, key] { m_thread->PutKey(key); });
    }

    VirtualClock clock;
    RecordingHost host{clock};
    int measured_ms = -1;
    int key_after_end = -1;

private:
    ToneThread* m_thread = nullptr;
};

// --- SendChar ------------------------------------------------------------------------------

TEST_F(ToneThreadTest, SendChar_returnsUnitsAndZeroForControlsAndUnknownBytes) {
    std::vector<int> results;
    run(2, [&](PracticeContext& p) {
        p.clearLoop();
        for (const char c : std::string("E[]a#_\\^\x80 "))
            results.push_back(p.SendChar(static_cast<std::uint8_t>(c)));
        results.push_back(p.SendText("PARIS "));
    });
    // E 4, controls 0, 'a' and 0x80 have no code, '#' a line feed, '_' a space (4), then PARIS
    // and its space: 50 units.
    EXPECT_THAT(results, ElementsAre(4, 0, 0, 0, 0, 4, 0, 0, 0, 4, 50));
}

struct SwitchCase {
    const char* name;
    std::vector<std::string> texts; // sent one after the other with SendText
    int a_mode;
    int j_mode;
    bool wabun_after;
    std::vector<int> shown; // the alphabet posts, 92 (Wabun) and 94 (Latin), in order
};

class AutomaticSwitch : public ToneThreadTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AutomaticSwitch, switchesOnlyOnUnbrokenSequencesOrEscapes) {
    const SwitchCase& c = GetParam();
    host.set(SettingId::AMode, c.a_mode);
    host.set(SettingId::JMode, c.j_mode);
    host.set(SettingId::ToneSpdExe, 500);
    bool wabun_after = false;
    run(2, [&](PracticeContext& p) {
        p.clearLoop();
        for (const std::string& text : c.texts)
            p.SendText(text);
        wabun_after = p.wabun();
    });
    EXPECT_EQ(wabun_after, c.wabun_after);
    std::vector<int> alphabet_posts;
    for (int w : host.shown())
        if (w == 92 || w == 94) alphabet_posts.push_back(w);
    EXPECT_EQ(alphabet_posts, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, AutomaticSwitch,
    ::testing::Values(SwitchCase{"HoReToWabun", {"HR HR [\xCE\xDA] "}, 1, 0, true, {92}},
                      SwitchCase{"BTToLatin", {"[BT]"}, 1, 1, false, {94}},
                      SwitchCase{"RaTaToLatin", {"[\xD7\xC0]"}, 1, 1, false, {94}},
                      SwitchCase{"AcrossTwoTexts", {"[\xCE", "\xDA]"}, 1, 0, true, {92}},
                      SwitchCase{"SpaceBetween", {"[\xCE \xDA]"}, 1, 0, false, {}},
                      SwitchCase{"NoOpeningBracket", {"\xCE\xDA]"}, 1, 0, false, {}},
                      SwitchCase{"LetterBetween", {"[B E T]"}, 1, 1, true, {}},
                      SwitchCase{"WithoutAMode", {"[\xCE\xDA]"}, 0, 0, false, {}},
                      SwitchCase{"EscapesWithoutAMode", {"\\E^E"}, 0, 0, false, {92, 94}},
                      SwitchCase{"EscapeStaysWabun", {"E\\E"}, 0, 0, true, {92}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(ToneThreadTest, SendChar_newLineAndSpaceEscapes) {
    host.set(SettingId::ToneSpdExe, 500);
    run(2, [](PracticeContext& p) {
        p.clearLoop();
        p.SendText("A#B_C");
    });
    EXPECT_THAT(host.shown(), ElementsAre('A', 10, 'B', ' ', 'C'));
}

TEST_F(ToneThreadTest, SendText_returnsMinusOneWhenStoppedWhileTheQueueIsFull) {
    int result = 0;
    stopAt(1000);
    run(2, [&](PracticeContext& p) {
        p.clearLoop();
        result = p.SendText(std::string(300, 'E'));
    });
    EXPECT_EQ(result, -1);
    EXPECT_THAT(host.lines(), ElementsAre("", ";***Start***", ";***Abort***", ""));
    // The queue is never overrun: far fewer than 300 E are played.
    EXPECT_LT(host.shown().size(), 20u);
}

// --- The frame -----------------------------------------------------------------------------

TEST_F(ToneThreadTest, Execute_startsWithTheAlphabetAndMarkersAndEndsComplete) {
    host.set(SettingId::JMode, 1);
    bool wabun_at_start = false;
    run(2, [&](PracticeContext& p) {
        p.clearLoop();
        wabun_at_start = p.wabunAtStart() && p.wabun();
        p.SendChar(0xB1); // ｱ
    });
    EXPECT_TRUE(wabun_at_start);
    const auto all = host.all();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0].kind, "built");
    EXPECT_EQ(all[1].kind, "status");
    EXPECT_EQ(all[1].value, 4);
    EXPECT_EQ(all[1].text, "カナ");
    EXPECT_THAT(host.lines(), ElementsAre("", ";***Start***", ";***Complete***", ""));
    EXPECT_EQ(all.back().kind, "line");
    EXPECT_EQ(key_after_end, 0); // the key queue is gone
}

// A tone output and a clock that note their set-up and timer starts in the host's list.
class NotingOutput final : public ToneOutput {
public:
    explicit NotingOutput(RecordingHost& host) : m_host(host) {}
    void setTone(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {
        m_host.note("setTone");
    }
    void toneOn(int, TimeNs) noexcept override {}
    void toneOff(int, TimeNs) noexcept override {}

private:
    RecordingHost& m_host;
};

class NotingClock final : public VirtualClock {
public:
    RecordingHost* host = nullptr;
    unsigned startTimer(unsigned period_ms, unsigned resolution_ms, TimerCallback callback,
                        void* user) override {
        host->note("timer");
        return VirtualClock::startTimer(period_ms, resolution_ms, callback, user);
    }
};

// Building the object starts nothing: no thread, no call to the host; one never started is
// destroyed without waiting for anything.
TEST_F(ToneThreadTest, nothingRunsBeforeStart) {
    const int threads = processThreadCount();
    {
        ToneThread thread(2, host, clock, [](PracticeContext& p) { p.clearLoop(); });
        EXPECT_EQ(processThreadCount(), threads);
        EXPECT_EQ(thread.PutKey(0x41), 0); // no key queue yet
    }
    EXPECT_THAT(host.all(), IsEmpty());
}

// The stream is set up and the timeline's origin given before its timer exists, in receive and in
// send practice: no tick can meet an output that is still being set up.
TEST(ToneThreadStart, theTimerStartsLast_afterTheSetUpAndTheOrigin) {
    for (const int mode : {2, kModeSendPractice}) {
        SCOPED_TRACE(mode);
        NotingClock clock;
        RecordingHost host(clock);
        clock.host = &host;
        host.set(SettingId::SndSel, 1);
        host.makeOutput = [&](const ToneParams&) { return std::make_unique<NotingOutput>(host); };
        {
            ToneThread thread(mode, host, clock, [](PracticeContext& p) { p.clearLoop(); });
            thread.start();
            host.waitDone();
        }
        std::vector<std::string> kinds;
        for (const HostRecord& r : host.all())
            if (r.kind == "setTone" || r.kind == "built" || r.kind == "timer")
                kinds.push_back(r.kind + "@" + std::to_string(r.t_ms));
        EXPECT_THAT(kinds, ElementsAre("setTone@0", "built@0", "timer@0"));
    }
}

// An output that cannot be built (a WAVE device out of slots) ends that practice, not the program:
// its message is shown, the memo gets the abort marker, and the host hears the end as usual.
TEST_F(ToneThreadTest, anOutputThatCannotBeBuilt_abortsThePracticeWithItsMessage) {
    host.set(SettingId::SndSel, 3);
    host.makeOutput = [](const ToneParams&) -> std::unique_ptr<ToneOutput> {
        throw ToneOutputError("使用できるチャンネルがありません");
    };
    bool ran = false;
    run(2, [&](PracticeContext&) { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_THAT(host.lines(), ElementsAre("", ";***Start***", ";***Abort***", ""));
    const auto messages = host.records("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "使用できるチャンネルがありません");
    EXPECT_EQ(measured_ms, 0);
    EXPECT_EQ(key_after_end, 0);
}

TEST_F(ToneThreadTest, Execute_loopsUntilStopAndTheLastRunStillBegins) {
    host.set(SettingId::LMode, 1);
    std::vector<long> runs_ms;
    // Pass 1 queues E at 500 (played from 600), drained at the look of 750; pass 2 at 1250
    // (played from 1320), drained at 1500; pass 3 at 2000 (from 2040), drained at 2250; the stop
    // at 2600 falls in the pause, yet pass 4 begins at 2750 before the drain wait sees it.
    stopAt(2600);
    run(2, [&](PracticeContext& p) {
        runs_ms.push_back(static_cast<long>(clock.now() / kNsPerMs));
        p.SendChar('E');
    });
    EXPECT_THAT(runs_ms, ElementsAre(500, 1250, 2000, 2750));
    // What pass 4 queued is dropped.
    EXPECT_THAT(host.shown(), ElementsAre('E', 'E', 'E'));
    EXPECT_EQ(host.lines().at(2), ";***Abort***");
}

TEST_F(ToneThreadTest, speedTest_measuresParisOnceWhateverTheLoop) {
    host.set(SettingId::LMode, 1);
    run(kModeSpeedTest);
    // MeasureStart is taken at 600 and MeasureEnd at 6600, right after the 50 units of PARIS.
    EXPECT_EQ(measured_ms, 6000);
    EXPECT_EQ(host.lines().at(2), ";***Complete***");
}

// A serial port that records its RTS line and when it was closed.
class RecordingPort final : public SerialLines {
public:
    RecordingPort(const Clock& clock, long& closed_ms) : m_clock(clock), m_closed_ms(closed_ms) {}
    ~RecordingPort() override { m_closed_ms = static_cast<long>(m_clock.now() / kNsPerMs); }
    void setRts(bool) noexcept override {}
    void setDtr(bool) noexcept override {}
    bool modemStatus(std::uint32_t&) noexcept override { return false; }

private:
    const Clock& m_clock;
    long& m_closed_ms;
};

TEST_F(ToneThreadTest, serialPort_keysRtsAndIsClosedAfterTheStreamBeforeTheEndMarker) {
    long closed_ms = -1;
    host.set(SettingId::KIMode, 1);
    host.openPort = [&] { return std::make_unique<RecordingPort>(clock, closed_ms); };
    run(2, [](PracticeContext& p) {
        p.clearLoop();
        p.SendChar('E');
    });
    std::vector<std::pair<long, int>> rts;
    for (const HostRecord& r : host.records("rts"))
        rts.emplace_back(r.t_ms, r.value);
    EXPECT_THAT(rts, ElementsAre(std::pair{600L, 1}, std::pair{720L, 0}));
    // E is taken at 600 (the drain wait sees the queue empty at 750) and its letter gap ends at
    // 960; End is taken at 1080, seen by Finish at 1150, which returns at 1250. The port closes
    // then, before the marker.
    EXPECT_EQ(closed_ms, 1250);
    EXPECT_EQ(host.records("line").at(2).t_ms, 1250);
}

TEST_F(ToneThreadTest, ShowComment_addsTheLineDecoded) {
    run(2, [](PracticeContext& p) {
        p.clearLoop();
        p.ShowComment(";\xB1\xB2 CQ");
    });
    EXPECT_EQ(host.lines().at(2), ";ｱｲ CQ");
}

TEST_F(ToneThreadTest, settings_memoriesAsTheBytesSentAndPathsAsTyped) {
    host.setText(SettingId::KbdMem1, "CQ ｱｲヰ");
    host.setText(SettingId::DataDir, "/home/ア/é/");
    std::string bytes;
    std::string path;
    run(2, [&](PracticeContext& p) {
        p.clearLoop();
        bytes = p.settingBytes(SettingId::KbdMem1);
        path = p.settingText(SettingId::DataDir);
    });
    EXPECT_EQ(bytes, "CQ \xB1\xB2\x60"); // ヰ travels as 0x60
    EXPECT_EQ(path, "/home/ア/é/");      // é has no code-page-932 form, yet the path keeps it
}

// --- Send practice -------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    int ki_mode;
    int dk_mode;
    const char* title;
    const char* message;
};

class SendPracticeRefusal : public ToneThreadTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SendPracticeRefusal, showsTheTitleAndMessageThenCompletes) {
    host.set(SettingId::KIMode, GetParam().ki_mode);
    host.set(SettingId::DKMode, GetParam().dk_mode);
    run(kModeSendPractice);
    const auto status = host.records("status");
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[1].value, 0);
    EXPECT_EQ(status[1].text, GetParam().title);
    const auto messages = host.records("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, GetParam().message);
    EXPECT_EQ(messages[0].t_ms, 500);
    EXPECT_EQ(host.lines().at(2), ";***Complete***");
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SendPracticeRefusal,
    ::testing::Values(RefusalCase{"NoSerialPort", 1, 0, "縦振キー送信練習 ([Shift]:キー)",
                                  "RS-232Cが未接続です！"},
                      RefusalCase{"NoJoystick", 2, 1,
                                  "エレキー送信練習 ([Shift]:短点キー, [Ctrl]:長点キー)",
                                  "ジョイスティックが未接続です！"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(ToneThreadTest, sendPractice_loopingRefusalRepeatsTheMessageUntilStopped) {
    host.set(SettingId::KIMode, 1);
    host.set(SettingId::LMode, 1);
    stopAt(1600);
    run(kModeSendPractice);
    std::vector<long> shown_at;
    for (const HostRecord& r : host.records("message"))
        shown_at.push_back(r.t_ms);
    // The stop falls in the pause before the run of 2000, which still begins and refuses again.
    EXPECT_THAT(shown_at, ElementsAre(500, 1000, 1500, 2000));
    EXPECT_EQ(host.lines().at(2), ";***Abort***");
}

TEST_F(ToneThreadTest, sendPractice_forwardsOnlyTheAlphabetKeysToTheDecoder) {
    keyAt(700, 0x15);         // Kana: to Wabun
    keyAt(800, 0x41);         // A: the keying is sampled, the key ignored
    keyAt(900, 0x100 | 0xF0); // Shift+英数: to Latin (the shifted Latin column)
    keyAt(1000, 0xF2);        // ひらがな: to Wabun
    stopAt(1500);
    run(kModeSendPractice);
    EXPECT_THAT(host.shown(), ElementsAre(92, 94, 92));
}

TEST_F(ToneThreadTest, PutKey_queuesKeysForTheRunInOrder) {
    keyAt(100, 0x41);
    keyAt(200, 0x142);
    std::vector<int> keys;
    run(2, [&](PracticeContext& p) {
        p.clearLoop();
        for (int i = 0; i < 3; ++i)
            keys.push_back(p.nextKey());
    });
    EXPECT_THAT(keys, ElementsAre(0x41, 0x142, -1));
    EXPECT_EQ(key_after_end, 0); // discarded once the queue is gone
}

} // namespace
} // namespace tavy::test
