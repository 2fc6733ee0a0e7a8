#include "platform/pulse_audio_device.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace tavy {

namespace {

constexpr int kFrameBytes = 2 * static_cast<int>(sizeof(float));
// Periods kept queued on the server at first, at most, and asked for at a time. What is listened to
// asks for sixteen (186 ms): on a busy machine a wake-up of the server's or of ours comes tens of
// ms late now and then, and the stream must not run dry meanwhile (it plays a hole of silence into
// the tone). PulseAudio keeps some three quarters of it in the stream and the rest as the sink's
// latency; PipeWire's pulse server lets only about two thirds be queued, and its queue falls well
// below that before each request. Each request wakes the stream's thread, and on a laptop every
// wake-up costs power: on PulseAudio, which sets the sink's latency from the request, requests of
// four periods (46 ms) wake it half as often as two do, and the tones stay exact. PipeWire's
// quantum follows what its clients ask for: given four there, a stalling machine lost or cut
// elements past the stream (which never ran dry) a few times in a hundred practices, more often
// than with two, so it keeps requests of two.
//
// A tone that follows the key keeps three of the key's shorter periods (17 ms) on
// PulseAudio: each period queued is heard as the key's delay. (Given two, PulseAudio's delay grew
// by some 2 ms a second, and the key's with it.) PipeWire's pulse server asked for four keeps
// three and takes the fourth as its own cycle (half of what is asked above two requests), so the
// key is heard some 37 ms late there, against 49 ms when six are asked; three run it dry. A stream
// that runs dry all the same queues one period more each time, up to the most: a machine that
// stalls the server that long will again, and a hole in a tone is worse than a few ms more delay.
struct QueueDepth {
    int queued_periods;
    int most_periods;
    int request_periods;
};
constexpr QueueDepth queueDepthFor(AudioUse use, bool pipewire) {
    if (use == AudioUse::FollowingKey) return pipewire ? QueueDepth{4, 12, 1} : QueueDepth{3, 8, 1};
    return pipewire ? QueueDepth{16, 32, 2} : QueueDepth{16, 32, 4};
}
// The longest wait for a sink to start playing the stream, and how long its timing reports then
// take to settle.
constexpr int kStartTimeoutMs = 3000;
constexpr int kSettleMs = 300;
// A server that takes the connection and then never answers must not hang a practice's start or
// end: each exchange with it gets this long.
constexpr int kAnswerTimeoutMs = 5000;

// Holds the threaded mainloop's lock for a scope (never on the mainloop thread itself).
class MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop) : m_mainloop(mainloop) {
        pa_threaded_mainloop_lock(m_mainloop);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(m_mainloop); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* m_mainloop;
};

// The stream's thread renders against the server's deadline: real-time scheduling where the
// system grants it, a step above the practice's timer, so a busy machine does not run it dry.
constexpr int kFifoPriorityAboveMin = 10;

void raisePriority() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + kFifoPriorityAboveMin;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// Frees a mainloop time event when the wait it bounds ends, whichever way it ends (under the
// mainloop's lock, like every call on the mainloop).
class TimeEventGuard {
public:
    TimeEventGuard(pa_mainloop_api* api, pa_time_event* event) : m_api(api), m_event(event) {}
    ~TimeEventGuard() {
        if (m_event) m_api->time_free(m_event);
    }
    TimeEventGuard(const TimeEventGuard&) = delete;
    TimeEventGuard& operator=(const TimeEventGuard&) = delete;

private:
    pa_mainloop_api* m_api;
    pa_time_event* m_event;
};

std::string contextError(pa_context* context) {
    return pa_strerror(pa_context_errno(context));
}

} // namespace

PulseAudioDevice::PulseAudioDevice(int rate_hz, int period_frames, AudioUse use, Renderer& renderer)
    : m_rate_hz(rate_hz), m_period_frames(period_frames), m_use(use), m_renderer(renderer) {}

std::unique_ptr<PulseAudioDevice> PulseAudioDevice::open(int rate_hz, int period_frames,
                                                         AudioUse use, Renderer& renderer,
                                                         std::string& error) {
    std::unique_ptr<PulseAudioDevice> device(
        new PulseAudioDevice(rate_hz, period_frames, use, renderer));
    if (!device->connect(error)) return nullptr;
    return device;
}

bool PulseAudioDevice::connect(std::string& error) {
    m_mainloop = pa_threaded_mainloop_new();
    if (!m_mainloop) {
        error = "cannot make a PulseAudio mainloop";
        return false;
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "TAVY-Pro");
    if (!m_context) {
        error = "cannot make a PulseAudio context";
        return false;
    }
    pa_context_set_state_callback(m_context, onContextState, this);
    // No autospawn: a desktop without a server is served by SDL instead.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = contextError(m_context);
        return false;
    }
    if (pa_threaded_mainloop_start(m_mainloop) < 0) {
        error = "cannot start the PulseAudio mainloop";
        return false;
    }
    MainloopLock lock(m_mainloop);
    const TimeEventGuard deadline(pa_threaded_mainloop_get_api(m_mainloop),
                                  armTimeout(kAnswerTimeoutMs));
    // Waits until `ready()`; false, with the reason, when `good()` turns false or the server
    // stays silent past the deadline.
    const auto await = [&](auto ready, auto good) {
        for (;;) {
            if (ready()) return true;
            if (!good()) {
                error = contextError(m_context);
                return false;
            }
            if (m_waited) {
                error = "the sound server does not answer";
                return false;
            }
            pa_threaded_mainloop_wait(m_mainloop);
        }
    };
    if (!await([&] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; },
               [&] { return PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); }))
        return false;

    // PipeWire's pulse server (0.3) reports a latency that drifts from what it plays by a few ms
    // a second, so there the delay is counted from the room the server gives (see fill).
    pa_operation* info = pa_context_get_server_info(m_context, onServerInfo, this);
    if (!info) {
        error = contextError(m_context);
        return false;
    }
    const bool answered =
        await([&] { return pa_operation_get_state(info) != PA_OPERATION_RUNNING; },
              [&] { return PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); });
    if (pa_operation_get_state(info) == PA_OPERATION_RUNNING) pa_operation_cancel(info);
    pa_operation_unref(info);
    if (!answered) return false;

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(m_rate_hz), 2};
    m_stream = pa_stream_new(m_context, "Morse", &spec, nullptr);
    if (!m_stream) {
        error = contextError(m_context);
        return false;
    }
    pa_stream_set_state_callback(m_stream, onStreamState, this);
    pa_stream_set_write_callback(m_stream, onWrite, this);
    pa_stream_set_started_callback(m_stream, onStarted, this);
    pa_stream_set_underflow_callback(m_stream, onUnderflow, this);
    const auto period_bytes = static_cast<std::uint32_t>(m_period_frames * kFrameBytes);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    const QueueDepth depth = queueDepthFor(m_use, m_server_is_pipewire);
    attr.tlength = static_cast<std::uint32_t>(depth.queued_periods) * period_bytes;
    m_asked_tlength = attr.tlength;
    // Whole periods are written, so playback starts at the first one rather than waiting for a
    // fill that a queue of whole periods might never reach.
    attr.prebuf = period_bytes;
    attr.minreq = static_cast<std::uint32_t>(depth.request_periods) * period_bytes;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                       PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        error = contextError(m_context);
        return false;
    }
    if (!await([&] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; },
               [&] { return PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)); }))
        return false;
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream);
    keepQueued(granted ? granted->tlength : attr.tlength);
    return true;
}

PulseAudioDevice::~PulseAudioDevice() {
    if (!m_mainloop) return;
    {
        // Holding the lock, no callback is in progress; with the callbacks taken off, none runs
        // again, and the stream and context go while their mainloop still runs.
        MainloopLock lock(m_mainloop);
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_started_callback(m_stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
    }
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

void PulseAudioDevice::start() {
    MainloopLock lock(m_mainloop);
    m_started = true;
    fill();
    pa_operation* uncork = pa_stream_cork(m_stream, 0, nullptr, nullptr);
    if (uncork) pa_operation_unref(uncork);
    // A sink that was idle may take a second or more to start playing (PulseAudio's null sink
    // sleeps through its longest latency): waiting for it here keeps that out of the practice,
    // whose first element comes half a second after the device starts.
    if (waitMs(kStartTimeoutMs, &m_playing))
        // The server's timing reports then settle, so the first element is placed on them.
        waitMs(kSettleMs, nullptr);
}

pa_time_event* PulseAudioDevice::armTimeout(int ms) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_mainloop);
    timeval deadline{};
    pa_timeval_add(pa_gettimeofday(&deadline), static_cast<pa_usec_t>(ms) * 1000);
    m_waited = false;
    return api->time_new(api, &deadline, onWaited, this);
}

bool PulseAudioDevice::waitMs(int ms, const bool* done) {
    const TimeEventGuard timeout(pa_threaded_mainloop_get_api(m_mainloop), armTimeout(ms));
    while (!(done && *done) && !m_waited && !m_failed.load(std::memory_order_relaxed))
        pa_threaded_mainloop_wait(m_mainloop);
    return done && *done;
}

void PulseAudioDevice::drain() {
    MainloopLock lock(m_mainloop);
    m_started = false; // the server acknowledges a drain once nothing more is written
    pa_operation* drained = pa_stream_drain(m_stream, onDrained, this);
    if (!drained) return;
    const TimeEventGuard deadline(pa_threaded_mainloop_get_api(m_mainloop),
                                  armTimeout(kAnswerTimeoutMs));
    // Ends as well when the stream fails: the operation is then cancelled.
    while (pa_operation_get_state(drained) == PA_OPERATION_RUNNING && !m_waited)
        pa_threaded_mainloop_wait(m_mainloop);
    if (pa_operation_get_state(drained) == PA_OPERATION_RUNNING) pa_operation_cancel(drained);
    pa_operation_unref(drained);
}

bool PulseAudioDevice::failed() const {
    return m_failed.load(std::memory_order_acquire);
}

void PulseAudioDevice::fill() noexcept {
    if (!m_started) return;
    const auto period_bytes = static_cast<std::size_t>(m_period_frames) * kFrameBytes;
    while (pa_stream_writable_size(m_stream) >= period_bytes) {
        m_output_delay_ns = m_server_is_pipewire ? queuedBeforeNextNs() : serverLatencyNs();
        void* data = nullptr;
        std::size_t bytes = period_bytes;
        if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data || bytes < period_bytes) {
            if (data) pa_stream_cancel_write(m_stream);
            return;
        }
        m_renderer.renderAudio(static_cast<float*>(data), m_period_frames);
        pa_stream_write(m_stream, data, period_bytes, nullptr, 0, PA_SEEK_RELATIVE);
    }
}

TimeNs PulseAudioDevice::serverLatencyNs() noexcept {
    pa_usec_t latency_us = 0;
    int negative = 0;
    const pa_timing_info* info = pa_stream_get_timing_info(m_stream);
    if (!info || pa_stream_get_latency(m_stream, &latency_us, &negative) != 0)
        return kUnknownDelayNs;
    auto delay_us = static_cast<std::int64_t>(negative ? 0 : latency_us);
    // A stream the server stopped after it ran dry plays again with the next period written, and
    // a frame written now is heard after what is queued before it. libpulse's latency holds the
    // stream's time where it stood and counts every write since on top: seconds after a stall,
    // which would move the rest of the practice seconds later.
    if (!info->playing) {
        const std::int64_t queued_bytes =
            std::max<std::int64_t>(info->write_index - info->read_index, 0);
        delay_us = playingNs(queued_bytes) / 1000 + static_cast<std::int64_t>(info->sink_usec);
    }
    // What is listened to leaves the sink's steady latency out, as on PipeWire: what is left is
    // the queue, which a wake-up's frames fill, so none of them stands for a time yet to come,
    // however many are rendered at once, and a command is never late for its frame. A tone that
    // follows the key keeps it in: there an edge is to sound as soon as it can, and one that
    // comes late for its frame does.
    if (m_use == AudioUse::Listening)
        delay_us -= static_cast<std::int64_t>(info->configured_sink_usec);
    return std::max<std::int64_t>(delay_us, 0) * 1000;
}

TimeNs PulseAudioDevice::playingNs(std::int64_t bytes) const noexcept {
    return bytes / kFrameBytes * 1000 * kNsPerMs / m_rate_hz;
}

TimeNs PulseAudioDevice::queuedBeforeNextNs() noexcept {
    const auto writable = static_cast<std::int64_t>(pa_stream_writable_size(m_stream));
    return queuedNs() - playingNs(writable);
}

void PulseAudioDevice::keepQueued(std::uint32_t tlength_bytes) noexcept {
    m_queued_ns.store(playingNs(tlength_bytes), std::memory_order_relaxed);
}

void PulseAudioDevice::deepenQueue() noexcept {
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream);
    if (!granted) return;
    const auto period_bytes = static_cast<std::uint32_t>(m_period_frames * kFrameBytes);
    const auto most_bytes =
        static_cast<std::uint32_t>(queueDepthFor(m_use, m_server_is_pipewire).most_periods) *
        period_bytes;
    if (m_asked_tlength + period_bytes > most_bytes) return;
    // The server grants a share of what is asked for (PipeWire's about two thirds, and a share
    // again of what it granted, were that asked for), so a period more is asked of what was
    // asked before.
    m_asked_tlength += period_bytes;
    pa_buffer_attr deeper = *granted;
    deeper.tlength = m_asked_tlength;
    // The server then asks for the period more at once: what is written from then on is heard a
    // period later, and the delay measured says so.
    pa_operation* deepened = pa_stream_set_buffer_attr(m_stream, &deeper, onQueueDeepened, this);
    if (deepened) pa_operation_unref(deepened);
}

void PulseAudioDevice::onContextState(pa_context* context, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    const pa_context_state_t state = pa_context_get_state(context);
    // On the mainloop thread, once, before any stream.
    if (state == PA_CONTEXT_READY) raisePriority();
    if (!PA_CONTEXT_IS_GOOD(state)) self->m_failed.store(true, std::memory_order_release);
    pa_threaded_mainloop_signal(self->m_mainloop, 0);
}

void PulseAudioDevice::onStreamState(pa_stream* stream, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->m_failed.store(true, std::memory_order_release);
    pa_threaded_mainloop_signal(self->m_mainloop, 0);
}

void PulseAudioDevice::onServerInfo(pa_context*, const pa_server_info* info, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    if (info && info->server_name &&
        std::string_view(info->server_name).find("PipeWire") != std::string_view::npos)
        self->m_server_is_pipewire = true;
    pa_threaded_mainloop_signal(self->m_mainloop, 0);
}

void PulseAudioDevice::onStarted(pa_stream*, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    self->m_playing = true;
    pa_threaded_mainloop_signal(self->m_mainloop, 0);
}

void PulseAudioDevice::onWaited(pa_mainloop_api*, pa_time_event*, const timeval*, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    self->m_waited = true;
    pa_threaded_mainloop_signal(self->m_mainloop, 0);
}

void PulseAudioDevice::onDrained(pa_stream*, int, void* user) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioDevice*>(user)->m_mainloop, 0);
}

void PulseAudioDevice::onUnderflow(pa_stream*, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    // Drained at the practice's end, or not yet started, the stream is empty by design.
    if (!self->m_started) return;
    self->m_underflows.fetch_add(1, std::memory_order_relaxed);
    self->deepenQueue();
}

void PulseAudioDevice::onQueueDeepened(pa_stream* stream, int success, void* user) {
    const pa_buffer_attr* granted = success ? pa_stream_get_buffer_attr(stream) : nullptr;
    if (granted) static_cast<PulseAudioDevice*>(user)->keepQueued(granted->tlength);
}

void PulseAudioDevice::onWrite(pa_stream*, std::size_t, void* user) {
    static_cast<PulseAudioDevice*>(user)->fill();
}

} // namespace tavy
