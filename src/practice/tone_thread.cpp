/*
 * Runs one practice on its own thread, from reading the settings to the end marker. Meanwhile the
 * main thread reaches in only through the atomic stop flag and the mutex-guarded key queue.
 * Execute reads the parameters, builds the stream, repeats passes while the loop flag holds, then
 * tears down. Text flows from a run into SendChar, which handles alphabet switches and escapes and
 * offers bytes to the stream. The waits for queue space, draining and keys are polls that look at
 * the stop flag between sleeps, so a stop is noticed after one sleep at the latest.
 */
#include "practice/tone_thread.h"

#include "engine/tone_params.h"
#include "platform/cp932_codec.h"
#include "platform/cp932_single_byte.h"
#include "practice/auto_switch.h"
#include "practice/char_sets.h"
#include "practice/key_map.h"
#include "practice/practice_runs.h"
#include "practice/random_source.h"

#include <cassert>
#include <utility>

namespace tavy {

namespace {

// Waits of the practice thread, in ms.
constexpr int kBeforeRunMs = 500;
constexpr int kQueueFullMs = 250;
constexpr int kDrainPollMs = 250;
constexpr int kNoKeyMs = 100;

// Text escapes and the stream's alphabet controls.
constexpr std::uint8_t kToWabun = '\\';
constexpr std::uint8_t kToLatin = '^';
constexpr std::uint8_t kNewLineEscape = '#';
constexpr std::uint8_t kSpaceEscape = '_';
constexpr std::uint8_t kLineFeed = 10;

constexpr std::string_view kStartMarker = ";***Start***";
constexpr std::string_view kCompleteMarker = ";***Complete***";
constexpr std::string_view kAbortMarker = ";***Abort***";

constexpr std::string_view kKanaLabel = "カナ";
constexpr std::string_view kLatinLabel = "英数";

constexpr std::string_view kKeyerTitle = "エレキー送信練習 ([Shift]:短点キー, [Ctrl]:長点キー)";
constexpr std::string_view kStraightKeyTitle = "縦振キー送信練習 ([Shift]:キー)";
constexpr std::string_view kNoSerialPort = "RS-232Cが未接続です！";
constexpr std::string_view kNoJoystick = "ジョイスティックが未接続です！";

constexpr int kStatusTitle = 0;
constexpr int kStatusAlphabet = 4;

} // namespace

ToneThread::ToneThread(int mode, PracticeHost& host, Clock& clock, Run run)
    : m_Mode(mode), m_host(host), m_clock(clock), m_run(std::move(run)) {}

void ToneThread::start() {
    // Assigning to a std::thread that is still joinable ends the program, so a second start must
    // not happen.
    assert(!m_thread.joinable());
    m_thread = std::thread([this] { Execute(); });
}

ToneThread::~ToneThread() {
    // Joins without asking for a stop: unless Terminate was called, this waits for the practice's
    // own end, which a looping one may never reach. The join is in the destructor body because the
    // members the thread uses are still alive there.
    if (m_thread.joinable()) m_thread.join();
}

int ToneThread::PutKey(std::uint16_t key_code) {
    // Held across both the test and Put, so the practice thread cannot release the queue in
    // between.
    std::lock_guard lock(m_key_queue_mutex);
    if (!m_KeyQueue) return 0;
    return m_KeyQueue->Put(key_code);
}

int ToneThread::nextKey() {
    if (!m_KeyQueue) return -1;
    const LingEntry key = m_KeyQueue->Get();
    // Get's 0 means an empty queue, so a key code of 0 cannot be told from no key.
    return key == 0 ? -1 : static_cast<int>(key);
}

// Every path reaches practiceDone. After a failed build there is no stream, so the passes and
// Finish are skipped, but the port and key queue are still released and the abort marker written.
void ToneThread::Execute() {
    m_AutoState = AutoSwitchState::Idle;
    readParameters();
    std::string output_error;
    const bool built = buildStream(output_error);

    m_Wabun = m_wabun_at_start;
    m_host.setStatusPanel(kStatusAlphabet, m_Wabun ? kKanaLabel : kLatinLabel);
    ShowStart();

    if (built) {
        do {
            m_clock.sleepMs(kBeforeRunMs);
            runOnce();
            WaitDrained();
            // A stop overrides the loop flag, whether it came during the pass or while draining. A
            // run can also end the loop itself through clearLoop.
            if (stopRequested()) {
                m_loop = false;
                m_ActiveStream->Clear();
            }
        } while (m_loop);
        // Must come before the stream is reset. The release store pairs with the acquire load in
        // MeasuredMs.
        m_MeasuredMs.store(static_cast<int>(m_ActiveStream->Finish()), std::memory_order_release);
        m_host.streamFinished(m_clock.now());
    } else {
        showMessage(output_error);
    }

    // The stream keys the port's lines until it is gone, so it goes first, then the port.
    m_ActiveStream.reset();
    m_com_port.reset();
    {
        std::lock_guard lock(m_key_queue_mutex);
        m_KeyQueue.reset();
    }

    // The flag is read afresh, so a stop that arrives during the teardown also ends the practice
    // as aborted.
    if (!built || stopRequested()) {
        ShowAbort();
    } else {
        ShowComplete();
    }
    m_host.practiceDone();
}

void ToneThread::readParameters() {
    // Only bit 0 selects the starting alphabet: 1 and 3 both give Wabun, 0 and 2 Latin.
    m_wabun_at_start = (setting(SettingId::JMode) & 1) != 0;
    m_loop = setting(SettingId::LMode) != 0;
    m_speed_cpm = setting(SettingId::ToneSpdExe);
    m_ki_mode = setting(SettingId::KIMode);
    // The port may come back null. That is not an error yet: runSendPractice tests it and shows
    // the message.
    if (m_ki_mode == 1) m_com_port = m_host.OpenRsDev();
    m_joy_id = m_ki_mode == 2 ? m_host.GetJoyId() : -1;

    m_flags = 0;
    if (setting(SettingId::DispMod) == 2) m_flags |= STM_CODEDISP;
    if (m_wabun_at_start) m_flags |= STM_WABUN;
    if (setting(SettingId::AMode) != 0) m_flags |= STM_AUTOSWITCH;
    if (setting(SettingId::DKMode) != 0) m_flags |= STM_KEYER;

    m_params.SndSel = setting(SettingId::SndSel);
    m_params.BeepMod = setting(SettingId::BeepMod);
    m_params.MidiDev = setting(SettingId::MidiDev);
    m_params.DSndDev = setting(SettingId::DSndDev);
    m_params.DSndWave = setting(SettingId::DSndWave);
    m_params.SpeedCpm = m_speed_cpm;
    // Seconds to milliseconds: a setting of 2 becomes 2000.
    m_params.CrTimeMs = setting(SettingId::CrTime) * 1000;
    m_params.ToneNo = static_cast<std::uint8_t>(setting(SettingId::ToneNo));
    m_params.ToneKey = static_cast<std::uint8_t>(setting(SettingId::ToneKey));
    m_params.ToneVol = static_cast<std::uint8_t>(setting(SettingId::ToneVol));
    m_params.ToneEco = static_cast<std::uint8_t>(setting(SettingId::ToneEco));
    m_params.SendAutoCR = setting(SettingId::SendAutoCR);
    m_params.ToneEdge = setting(SettingId::ToneEdge);
    m_params.EffectiveCpm = setting(SettingId::EffSpd);
    m_params.SpacingMode = setting(SettingId::SpacingMode);
    m_params.InstantSideTone = setting(SettingId::InstantSideTone) != 0;
    m_params.FollowsKey = m_Mode == kModeSendPractice;
    // The air's noise and fading reach what is received, never the side tone of one's own keying.
    if (m_Mode != kModeSendPractice) {
        m_params.NoiseMode = setting(SettingId::NoiseMode);
        m_params.NoiseSnr = setting(SettingId::NoiseSnr);
        m_params.QsbDepth = setting(SettingId::QsbDepth);
        m_params.QsbPeriod = setting(SettingId::QsbPeriod);
        m_params.QrmLevel = setting(SettingId::QrmLevel);
        m_params.QrmOffset = setting(SettingId::QrmOffset);
        m_params.QrmSpeed = setting(SettingId::QrmSpeed);
        m_params.DriftHz = setting(SettingId::DriftHz);
        m_params.DriftPeriod = setting(SettingId::DriftPeriod);
        // Drawn only when the band is on, so the practice's own random text stays as it was.
        if (m_params.NoiseMode != 0 || m_params.QsbDepth != 0 || m_params.QrmLevel != 0 ||
            m_params.DriftHz != 0)
            m_params.BandSeed = static_cast<std::uint32_t>(RandomBelow(0x7fffffff)) + 1;
    }
}

bool ToneThread::buildStream(std::string& output_error) {
    {
        // The queue is made before the output, so keys pressed while the output is being built are
        // already kept. The lock is needed because PutKey may be testing the pointer on the main
        // thread.
        std::lock_guard lock(m_key_queue_mutex);
        m_KeyQueue = std::make_unique<LINGBUF>(kKeyQueueCapacity);
    }
    StreamLinks links{m_clock,
                      m_host.showCharSink(),
                      m_host.pauseSource(),
                      m_host.engineTrace(),
                      m_host.keyboardKeys(),
                      m_joy_id >= 0 ? m_host.joystickKeys(m_joy_id) : nullptr,
                      m_host.keyEdgeSink()};
    std::unique_ptr<ToneOutput> output;
    try {
        output = m_host.makeToneOutput(m_params);
    } catch (const ToneOutputError& e) {
        // Nothing has been started at this point, so returning leaves only the key queue and the
        // port for Execute to release.
        output_error = e.what();
        return false;
    }
    m_ActiveStream = std::make_unique<TONESTM>(m_Mode, m_params, m_joy_id, m_com_port.get(),
                                               m_flags, std::move(output), links);
    m_ActiveStream->SetTone(m_params.ToneNo, m_params.ToneKey, m_params.ToneVol, m_params.ToneEco);
    // The stream is complete before its timer starts, so no tick meets a half-set-up output. The
    // timeline's origin is the start: the first tick comes one period after it.
    const TimeNs origin = m_clock.now();
    m_host.streamBuilt(origin);
    m_ActiveStream->start();
    // Reseeding here means that draws made earlier, such as the band seed in readParameters, do
    // not shift the sequence that the run starts from.
    sharedRandom().SeedFromClock();
    m_char_set = buildCharSet(m_wabun_at_start, setting(SettingId::XMode) != 0,
                              setting(SettingId::YMode) != 0, setting(SettingId::NMode) != 0);
    return true;
}

void ToneThread::runOnce() {
    // A supplied run takes precedence over the mode, even in send practice.
    if (m_run) {
        m_run(*this);
    } else if (m_Mode == kModeSendPractice) {
        runSendPractice();
    } else {
        runPracticePass(m_Mode, *this);
    }
}

void ToneThread::runSendPractice() {
    setStatusText(kStatusTitle, (m_flags & STM_KEYER) ? kKeyerTitle : kStraightKeyTitle);
    if (m_ki_mode == 1 && !m_com_port) {
        showMessage(kNoSerialPort);
        return;
    }
    if (m_ki_mode == 2 && m_host.JoyCount() == 0) {
        showMessage(kNoJoystick);
        return;
    }
    // The keying itself is sampled by the stream's decoder; of the keys only the alphabet switches
    // matter here, and they reach the decoder through SendChar.
    while (!stopRequested()) {
        // Keys are taken without a pause while there are some; only an empty queue costs a 100 ms
        // sleep.
        const int key = nextKey();
        if (key < 0) {
            m_clock.sleepMs(kNoKeyMs);
            continue;
        }
        // The Latin columns only, unshifted or shifted.
        const int cell = keyMapCell(key & 0xFF, keyMapColumn(key, false));
        if (cell == kToWabun || cell == kToLatin) SendChar(static_cast<std::uint8_t>(cell));
    }
}

// Only a result of 0 is retried; a negative one goes straight back to the caller. `stopped` tells
// a stop apart and is only ever set, so the caller must start it at false. The stop flag is looked
// at only after a refusal: a byte that fits is still queued after a stop.
int ToneThread::offer(std::uint8_t c, bool& stopped) {
    for (;;) {
        const int result = m_ActiveStream->PutChar(c);
        if (result != 0) return result;
        if (stopRequested()) {
            stopped = true;
            return 0;
        }
        m_clock.sleepMs(kQueueFullMs);
    }
}

// Returns -1 on a stop and otherwise PutChar's result, with negative results turned into 0. A
// caller can therefore take any negative value as the signal to end its run.
int ToneThread::SendChar(std::uint8_t c) {
    AlphabetSwitch pending = AlphabetSwitch::None;
    if (setting(SettingId::AMode) != 0) {
        // Fed the byte as written in the text, before the escapes below replace it: for '_' the
        // state machine sees '_' while the stream gets a space.
        const AutoSwitchStep step = nextAutoSwitch(m_AutoState, c);
        m_AutoState = step.state;
        pending = step.action;
    } else {
        // Forgets a half-seen sequence, so none is completed later if the setting is turned on
        // again.
        m_AutoState = AutoSwitchState::Idle;
    }

    switch (c) {
    case kNewLineEscape: c = kLineFeed; break;
    case kSpaceEscape: c = ' '; break;
    // The switch bytes change the flag here and are still sent, since the stream has to follow the
    // alphabet too.
    case kToWabun: m_Wabun = true; break;
    case kToLatin: m_Wabun = false; break;
    default: break;
    }

    bool stopped = false;
    const int result = offer(c, stopped);
    if (stopped) return -1;

    // The switch goes out after the character that caused it, so that character is still sent in
    // the old alphabet. The result of this second offer is dropped: the caller gets the one for
    // its own character.
    if (pending != AlphabetSwitch::None) {
        m_Wabun = pending == AlphabetSwitch::ToWabun;
        offer(m_Wabun ? kToWabun : kToLatin, stopped);
        if (stopped) return -1;
    }
    return result < 0 ? 0 : result;
}

void ToneThread::MarkStart() {
    m_ActiveStream->MarkStart();
}
void ToneThread::MarkEnd() {
    m_ActiveStream->MarkEnd();
}

int ToneThread::WaitDrained() {
    // The queue is tested before the stop flag, so an empty queue gives 0 even when a stop is
    // already set.
    while (m_ActiveStream->Pending() != 0) {
        if (stopRequested()) return 1;
        m_clock.sleepMs(kDrainPollMs);
    }
    return 0;
}

int ToneThread::RandomBelow(int n) {
    return sharedRandom().RandomBelow(n);
}

// Keyboard memories are typed as UTF-8 and sent as a typed text is: every character with a single
// byte (ASCII, half-width kana, ヰ, ヱ) as that byte, others in their code-page-932 form.
std::string ToneThread::settingBytes(SettingId id) const {
    return practiceBytesFromDisplay(m_host.settingText(id));
}

void ToneThread::ShowComment(std::string_view cp932_line) {
    // Runs hand over code page 932 bytes, so they are decoded before they reach the memo.
    m_host.addMemoLine(decodeCp932(cp932_line));
}

void ToneThread::ShowStart() {
    // The empty line comes before the start marker here and after either end marker below, which
    // sets each practice apart in the memo.
    m_host.addMemoLine("");
    m_host.addMemoLine(kStartMarker);
}

void ToneThread::ShowComplete() {
    m_host.addMemoLine(kCompleteMarker);
    m_host.addMemoLine("");
}

void ToneThread::ShowAbort() {
    m_host.addMemoLine(kAbortMarker);
    m_host.addMemoLine("");
}

} // namespace tavy
