#pragma once
// `ToneThread`: the practice thread. One object runs one practice, from its start on: it reads its
// parameters from the host, builds its key queue and tone stream, writes the start marker, runs the
// mode's text source once (or, with the loop flag, until stopped), waits until every queued
// character has been played, tears the stream down and writes the end marker. A tone output that
// cannot be built shows its message and ends the practice as aborted.
// Everything the user hears passes through its one send path, `SendChar`.
//
// Thread contract:
//   practice thread (its own) - Execute and every PracticeContext call (the runs call them);
//   main thread               - construction, start, Terminate, PutKey, MeasuredMs after
//                               practiceDone, destruction (joins a started thread; call it after
//                               practiceDone).
// Terminate and MeasuredMs are atomic; PutKey and the teardown of the key queue share a mutex, so a
// key pushed after the queue is gone is discarded, never written to a released queue.

#include "engine/clock.h"
#include "engine/lingbuf.h"
#include "engine/serial_lines.h"
#include "engine/tone_stream.h"
#include "practice/auto_switch.h"
#include "practice/practice_context.h"
#include "practice/practice_host.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tavy {

// Practice-mode numbers with a meaning of their own to the thread.
constexpr int kModeSpeedTest = -2;
constexpr int kModeRepeat = -1;
constexpr int kModeRandomGroups = 1;
constexpr int kModeSendPractice = 8;

// Capacity of the key queue.
constexpr int kKeyQueueCapacity = 256;

class ToneThread final : public PracticeContext {
public:
    // A run that replaces the mode's own (tavy-cli's --text); it decides the loop flag itself.
    using Run = std::function<void(PracticeContext&)>;

    // Nothing runs until start(). `host` and `clock` must outlive the object.
    ToneThread(int mode, PracticeHost& host, Clock& clock, Run run = {});
    ~ToneThread() override;
    ToneThread(const ToneThread&) = delete;
    ToneThread& operator=(const ToneThread&) = delete;

    // Once: starts the practice on its own thread. The host hears nothing from the practice before.
    void start();

    // The stop request (Stop, Esc, closing the window): honoured at the next look at the flag.
    void Terminate() { m_stop.store(true, std::memory_order_release); }

    // Queues a KeyCode (virtual key in bits 0-7, bit 8 = Shift). 0 when the queue is full (offer it
    // again later); also 0, and the key dropped, before the queue exists or after it is gone.
    int PutKey(std::uint16_t key_code);

    // The speed test's measured ms (the stream's Finish); valid once the practice has ended.
    int MeasuredMs() const { return m_MeasuredMs.load(std::memory_order_acquire); }

    // PracticeContext, on the practice thread.
    int SendChar(std::uint8_t c) override;
    void MarkStart() override;
    void MarkEnd() override;
    bool stopRequested() const override { return m_stop.load(std::memory_order_acquire); }
    void sleepMs(int ms) override { m_clock.sleepMs(ms); }
    void clearLoop() override { m_loop = false; }
    bool wabun() const override { return m_Wabun; }
    bool wabunAtStart() const override { return m_wabun_at_start; }
    int speedCpm() const override { return m_speed_cpm; }
    const std::string& charSet() const override { return m_char_set; }
    void setCharSet(std::string cp932) override { m_char_set = std::move(cp932); }
    int setting(SettingId id) const override { return m_host.setting(id); }
    std::string settingBytes(SettingId id) const override;
    std::string settingText(SettingId id) const override { return m_host.settingText(id); }
    int nextKey() override;
    PracticeText& practiceText() override { return m_host.practiceText(); }
    const LessonDraw* lessonDraw() const override { return m_host.lessonDraw(); }
    int GetRandom(int n) override { return m_host.GetRandom(n); }
    int RandomBelow(int n) override;
    void setStatusText(int panel, std::string_view utf8) override {
        m_host.setStatusPanel(panel, utf8);
    }
    void ShowComment(std::string_view cp932_line) override;
    void showMessage(std::string_view utf8) override { m_host.showMessage(utf8); }

    // 0 once the stream's queue is empty, looking every 250 ms; 1 as soon as a stop is seen first.
    int WaitDrained();

private:
    void Execute();
    void readParameters();
    // False when the tone output cannot be built: `output_error` is then its message, and there is
    // no stream.
    bool buildStream(std::string& output_error);
    void runOnce();
    void runSendPractice();
    // Offers a byte to the stream until it fits: PutChar's result, or 0 after a stop while waiting.
    int offer(std::uint8_t c, bool& stopped);

    void ShowStart();
    void ShowComplete();
    void ShowAbort();

    const int m_Mode;
    PracticeHost& m_host;
    Clock& m_clock;
    const Run m_run;

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_MeasuredMs{0};

    // Practice thread only.
    AutoSwitchState m_AutoState = AutoSwitchState::Idle;
    bool m_Wabun = false;
    bool m_wabun_at_start = false;
    bool m_loop = false;
    int m_speed_cpm = 0;
    int m_ki_mode = 0;
    int m_joy_id = -1;
    int m_flags = 0;
    ToneParams m_params;
    std::string m_char_set;
    std::unique_ptr<SerialLines> m_com_port;
    std::unique_ptr<TONESTM> m_ActiveStream;

    // The key queue: created and destroyed by the practice thread under the mutex; PutKey (main
    // thread) writes into it under the same mutex; the practice thread reads it without the lock,
    // since only it changes the pointer.
    std::mutex m_key_queue_mutex;
    std::unique_ptr<LINGBUF> m_KeyQueue;

    std::thread m_thread;
};

} // namespace tavy
