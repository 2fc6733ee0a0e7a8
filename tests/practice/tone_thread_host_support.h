#pragma once
// A recording host for the practice thread: settings from an array, no devices unless a test gives
// one, and every post, tone, line, status and message recorded with its clock time in one list.
// On VirtualClock the ticks run on the practice thread, so the list is in the order things
// happened.

#include "engine/clock.h"
#include "practice/practice_host.h"
#include "practice/practice_text.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavy::test {

struct HostRecord {
    std::string kind; // "show", "tone", "rts", "line", "status", "message"
    long t_ms;
    int value = 0; // show: w; tone/rts: 1 on, 0 off; status: the panel
    std::string text;
};

class RecordingHost final : public PracticeHost, public ShowCharSink, public EngineTrace {
public:
    explicit RecordingHost(const Clock& clock) : m_clock(clock) {
        m_values.fill(0);
        set(SettingId::ToneSpdExe, 50);
        set(SettingId::CrTime, 1);
        set(SettingId::ToneNo, 1);
        set(SettingId::ToneKey, 69);
        set(SettingId::ToneVol, 100);
        set(SettingId::RndTime, 1);
        set(SettingId::RndCount, 5);
        set(SettingId::RndCntMin, 2);
    }

    // Set-up, before the practice starts (or from a clock action on the practice thread).
    void set(SettingId id, int value) { m_values[static_cast<int>(id)] = value; }
    void setText(SettingId id, std::string utf8) { m_texts[id] = std::move(utf8); }
    std::function<std::unique_ptr<SerialLines>()> openPort = [] { return nullptr; };
    std::function<std::unique_ptr<ToneOutput>(const ToneParams&)> makeOutput =
        [](const ToneParams&) { return nullptr; };
    int joyCount = 0;
    // How long (real time) streamBuilt goes on.
    int builtDelayMs = 0;

    int setting(SettingId id) const override { return m_values[static_cast<int>(id)]; }
    std::string settingText(SettingId id) const override {
        const auto found = m_texts.find(id);
        return found == m_texts.end() ? std::string() : found->second;
    }
    std::unique_ptr<SerialLines> OpenRsDev() override { return openPort(); }
    int GetJoyId() override { return joyCount > 0 ? 0 : -1; }
    int JoyCount() const override { return joyCount; }
    KeySource* keyboardKeys() override { return nullptr; }
    KeySource* joystickKeys(int) override { return nullptr; }
    std::unique_ptr<ToneOutput> makeToneOutput(const ToneParams& params) override {
        return makeOutput(params);
    }
    ShowCharSink& showCharSink() override { return *this; }
    const PauseSource* pauseSource() override { return nullptr; }
    EngineTrace* engineTrace() override { return this; }
    void streamBuilt(TimeNs t) override {
        record({"built", ms(t), 0, {}});
        std::this_thread::sleep_for(std::chrono::milliseconds(builtDelayMs));
    }
    int GetRandom(int) override { return 0; }
    PracticeText& practiceText() override { return m_text; }

    void addMemoLine(std::string_view text) override {
        record({"line", ms(m_clock.now()), 0, std::string(text)});
    }
    void setStatusPanel(int panel, std::string_view text) override {
        record({"status", ms(m_clock.now()), panel, std::string(text)});
    }
    void showMessage(std::string_view text) override {
        record({"message", ms(m_clock.now()), 0, std::string(text)});
    }
    void practiceDone() override {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_done_cv.notify_all();
    }

    void postShowChar(std::uint32_t w, TimeNs t) noexcept override {
        record({"show", ms(t), static_cast<int>(w), {}});
    }
    void tone(TimeNs t, bool on, int) noexcept override { record({"tone", ms(t), on ? 1 : 0, {}}); }
    void rts(TimeNs t, bool on) noexcept override { record({"rts", ms(t), on ? 1 : 0, {}}); }
    void out(TimeNs, const char*, int, const int*) noexcept override {}

    // Records an event of the test's own doubles (a clock, an output) in the same list.
    void note(std::string kind, std::string text = {}) {
        record({std::move(kind), ms(m_clock.now()), 0, std::move(text)});
    }

    // Blocks until the practice thread has called practiceDone.
    void waitDone() {
        std::unique_lock lock(m_mutex);
        m_done_cv.wait(lock, [this] { return m_done; });
    }
    bool done() const {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

    std::vector<HostRecord> records(const std::string& kind) const {
        std::lock_guard lock(m_mutex);
        std::vector<HostRecord> found;
        for (const HostRecord& r : m_records)
            if (r.kind == kind) found.push_back(r);
        return found;
    }
    std::vector<HostRecord> all() const {
        std::lock_guard lock(m_mutex);
        return m_records;
    }
    // The posted values, in order.
    std::vector<int> shown() const {
        std::vector<int> values;
        for (const HostRecord& r : records("show"))
            values.push_back(r.value);
        return values;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> texts;
        for (const HostRecord& r : records("line"))
            texts.push_back(r.text);
        return texts;
    }

private:
    static long ms(TimeNs t) { return static_cast<long>(t / kNsPerMs); }
    // Recording allocates: acceptable in a test, never in the product's callbacks.
    void record(HostRecord r) {
        std::lock_guard lock(m_mutex);
        m_records.push_back(std::move(r));
    }

    const Clock& m_clock;
    std::array<int, kSettingCount> m_values{};
    std::map<SettingId, std::string> m_texts;
    PracticeText m_text;

    mutable std::mutex m_mutex;
    std::condition_variable m_done_cv;
    bool m_done = false;
    std::vector<HostRecord> m_records;
};

} // namespace tavy::test
