// The practice channel in real time: the timer thread's tone events wake the main thread only
// with a character, a call or the end, yet every post reaches the timeline, in order, and a live
// timeline is on disk as soon as its batch has been applied.

#include "host/practice_channel.h"

#include "platform/real_clock.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavy {
namespace {

class RecordingView final : public PracticeView {
public:
    void WMShowChar(std::uint32_t w) override { shown.push_back(w); }
    void addMemoLine(std::string_view text) override { lines.emplace_back(text); }
    void setStatusPanel(int, std::string_view) override {}
    void showMessage(std::string_view, std::string_view) override {}

    std::vector<std::uint32_t> shown;
    std::vector<std::string> lines;
};

std::vector<std::string> eventsOf(const std::string& text) {
    std::vector<std::string> events;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        events.push_back(line.substr(line.find("\"ev\"")));
    return events;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// More tone events than a batch between characters, and tone events after the last character
// that only the end of the practice brings: none is lost, none reordered, and the main thread
// returns when the practice ends.
TEST(PracticeChannel, realTime_everyToneEventArrivesInOrder_withTheCharactersAndTheEnd) {
    RealClock clock;
    std::ostringstream out;
    EventWriter events(&out, true);
    RecordingView view;
    PracticeChannel channel(clock, events, view, false, Handoff::Block);

    std::vector<std::string> expected;
    std::thread timer([&] {
        for (int tones : {3, 150, 5}) {
            for (int i = 0; i < tones; ++i) {
                channel.tone(clock.now(), i % 2 == 0, 1);
                expected.push_back(std::string("\"ev\":\"tone\",\"on\":") +
                                   (i % 2 == 0 ? "true" : "false") + ",\"kind\":1}");
                if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            channel.postShowChar('E', clock.now());
            expected.push_back("\"ev\":\"show\",\"w\":69}");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < 4; ++i) {
            channel.tone(clock.now(), i % 2 == 0, 1);
            expected.push_back(std::string("\"ev\":\"tone\",\"on\":") +
                               (i % 2 == 0 ? "true" : "false") + ",\"kind\":1}");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the main thread waits
        channel.practiceDone();
    });
    channel.consumeUntilDone({});
    timer.join();

    EXPECT_EQ(eventsOf(out.str()), expected);
    EXPECT_EQ(view.shown, (std::vector<std::uint32_t>{'E', 'E', 'E'}));
    EXPECT_EQ(channel.overflowCount(), 0u);
}

// A synchronous call (a memo line) waits for the main thread; when it returns, its line and the
// tone events before it are in the timeline's file, not in a buffer.
TEST(PracticeChannel, realTime_aLiveTimelineIsOnDiskOnceItsBatchIsApplied) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("practice_channel_test_" + std::to_string(::getpid()));
    RealClock clock;
    std::ofstream file(path);
    EventWriter events(&file, true);
    RecordingView view;
    PracticeChannel channel(clock, events, view, false, Handoff::Block);

    std::string on_disk;
    std::thread practice([&] {
        channel.tone(clock.now(), true, 1);
        channel.tone(clock.now(), false, 1);
        channel.addMemoLine(";***Start***");
        on_disk = readFile(path);
        channel.practiceDone();
    });
    channel.consumeUntilDone({});
    practice.join();
    std::filesystem::remove(path);

    EXPECT_EQ(eventsOf(on_disk),
              (std::vector<std::string>{"\"ev\":\"tone\",\"on\":true,\"kind\":1}",
                                        "\"ev\":\"tone\",\"on\":false,\"kind\":1}",
                                        "\"ev\":\"line\",\"text\":\";***Start***\"}"}));
}

// The window writes its own panels (the elapsed time) straight to the timeline. Tone events still
// waiting for their character happened before such a panel and must come first with their own
// times; an end of the practice taken along the way is still reported to the window's next
// wake-up.
TEST(PracticeChannel, realTime_aWindowPanelKeepsTheTimelineInTimeOrder_andTheEndIsStillReported) {
    RealClock clock;
    std::ostringstream out;
    EventWriter events(&out, true);
    RecordingView view;
    PracticeChannel channel(clock, events, view, false, Handoff::Block);
    channel.setOrigin(clock.now()); // on the main thread: applied at once

    channel.tone(clock.now(), true, 1);
    channel.tone(clock.now(), false, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::thread practice([&] { channel.practiceDone(); });
    practice.join();
    channel.windowStatus(2, "経過： 0分 01秒");

    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"t":0,"ev":"tone","on":true,"kind":1})");
    EXPECT_EQ(lines[1], R"({"t":0,"ev":"tone","on":false,"kind":1})");
    EXPECT_NE(lines[2].find(R"("ev":"status","panel":2)"), std::string::npos);
    EXPECT_EQ(lines[2].find(R"({"t":0,)"), std::string::npos); // 30 ms later

    pollfd wake{channel.wakeFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 1); // the window's notifier fires
    EXPECT_TRUE(channel.applyReady());
}

} // namespace
} // namespace tavy
