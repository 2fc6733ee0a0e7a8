#include "platform/pipe_wire_device.h"

#include "platform/audio_thread_priority.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace tavy {
namespace {

constexpr int kFrameBytes = 2 * static_cast<int>(sizeof(float));
// A server that takes the connection and then never links the stream (a PipeWire that serves
// only video, say) must not hang a practice's start or end.
constexpr int kLinkTimeoutMs = 2000;
constexpr int kStartTimeoutMs = 3000;
constexpr int kDrainTimeoutMs = 1000;
// The frame clock locks on the graph's pace in the first callbacks after the start.
constexpr int kSettleMs = 300;

// Holds the thread loop's lock for a scope (never on the loop's own thread).
class LoopLock {
public:
    explicit LoopLock(pw_thread_loop* loop) : m_loop(loop) { pw_thread_loop_lock(m_loop); }
    ~LoopLock() { pw_thread_loop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pw_thread_loop* m_loop;
};

} // namespace

struct PipeWireStreamEvents {
    static void stateChanged(void* user, pw_stream_state, pw_stream_state state, const char*) {
        auto* self = static_cast<PipeWireDevice*>(user);
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            self->m_failed.store(true, std::memory_order_release);
        if (state == PW_STREAM_STATE_PAUSED) self->m_linked.store(true, std::memory_order_release);
        if (state == PW_STREAM_STATE_STREAMING)
            self->m_streaming.store(true, std::memory_order_release);
        pw_thread_loop_signal(self->m_loop, false);
    }
    static void process(void* user) { static_cast<PipeWireDevice*>(user)->process(); }
    // On the loop's thread: asks the graph for the stream's present latency.
    static int askLatency(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* user) {
        auto* self = static_cast<PipeWireDevice*>(user);
        if (self->m_stream == nullptr) return 0;
        const std::string latency = self->latencyProperty();
        spa_dict_item item{PW_KEY_NODE_LATENCY, latency.c_str()};
        const spa_dict dict{0, 1, &item};
        pw_stream_update_properties(self->m_stream, &dict);
        return 0;
    }
    static void drained(void* user) {
        auto* self = static_cast<PipeWireDevice*>(user);
        self->m_drained.store(true, std::memory_order_release);
        pw_thread_loop_signal(self->m_loop, false);
    }

    static const pw_stream_events& table() {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = stateChanged;
            e.process = process;
            e.drained = drained;
            return e;
        }();
        return events;
    }
};

PipeWireDevice::PipeWireDevice(int rate_hz, int period_frames, Renderer& renderer)
    : m_rate_hz(rate_hz), m_period_frames(period_frames), m_renderer(renderer),
      m_period(static_cast<std::size_t>(2 * period_frames), 0.0f), m_taken(period_frames) {}

std::unique_ptr<PipeWireDevice> PipeWireDevice::open(int rate_hz, int period_frames,
                                                     Renderer& renderer, std::string& error) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    std::unique_ptr<PipeWireDevice> device(new PipeWireDevice(rate_hz, period_frames, renderer));
    if (!device->connect(error)) return nullptr;
    return device;
}

bool PipeWireDevice::connect(std::string& error) {
    m_loop = pw_thread_loop_new("tavy-audio", nullptr);
    if (m_loop == nullptr) {
        error = "cannot make a PipeWire loop";
        return false;
    }
    // The graph's cycle follows the shortest latency its nodes ask for: one period, so the key
    // is heard a cycle after the callback renders it.
    const std::string latency = latencyProperty();
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                             "Playback", PW_KEY_APP_NAME, "TAVY-Pro",
                                             PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
    if (pw_thread_loop_start(m_loop) < 0) {
        pw_properties_free(props);
        error = "cannot start the PipeWire loop";
        return false;
    }
    LoopLock lock(m_loop);
    // Takes the properties, whatever it returns.
    m_stream = pw_stream_new_simple(pw_thread_loop_get_loop(m_loop), "Morse", props,
                                    &PipeWireStreamEvents::table(), this);
    if (m_stream == nullptr) {
        error = "no PipeWire answers";
        return false;
    }
    std::uint8_t pod[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, pod, sizeof pod);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = static_cast<std::uint32_t>(m_rate_hz);
    info.channels = 2;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags =
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_INACTIVE |
                                     PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
        error = "cannot connect a PipeWire stream";
        return false;
    }
    // Linked to a sink and agreed on the format, the stream waits, inactive, for start.
    if (!waitMs(kLinkTimeoutMs,
                [this] {
                    return m_linked.load(std::memory_order_acquire) ||
                           m_failed.load(std::memory_order_acquire);
                }) ||
        m_failed.load(std::memory_order_acquire)) {
        error = "PipeWire has no sink for the stream";
        return false;
    }
    return true;
}

PipeWireDevice::~PipeWireDevice() {
    if (m_loop == nullptr) return;
    {
        // Disconnecting takes the stream off the data thread, after a callback in progress.
        LoopLock lock(m_loop);
        if (m_stream != nullptr) {
            pw_stream_disconnect(m_stream);
            pw_stream_destroy(m_stream);
            // A request for a longer cycle still waiting on the loop finds no stream.
            m_stream = nullptr;
        }
    }
    pw_thread_loop_stop(m_loop);
    pw_thread_loop_destroy(m_loop);
}

template <typename Done> bool PipeWireDevice::waitMs(int ms, Done done) {
    timespec deadline{};
    pw_thread_loop_get_time(m_loop, &deadline, static_cast<std::int64_t>(ms) * SPA_NSEC_PER_MSEC);
    while (!done())
        if (pw_thread_loop_timed_wait_full(m_loop, &deadline) == -ETIMEDOUT) break;
    return done();
}

void PipeWireDevice::start() {
    LoopLock lock(m_loop);
    pw_stream_set_active(m_stream, true);
    if (waitMs(kStartTimeoutMs, [this] {
            return m_streaming.load(std::memory_order_acquire) ||
                   m_failed.load(std::memory_order_acquire);
        }))
        waitMs(kSettleMs, [this] { return m_failed.load(std::memory_order_acquire); });
}

void PipeWireDevice::drain() {
    LoopLock lock(m_loop);
    m_drained.store(false, std::memory_order_relaxed);
    m_draining.store(true, std::memory_order_release);
    if (pw_stream_flush(m_stream, true) < 0) return;
    waitMs(kDrainTimeoutMs, [this] {
        return m_drained.load(std::memory_order_acquire) ||
               m_failed.load(std::memory_order_acquire);
    });
    pw_stream_set_active(m_stream, false);
}

bool PipeWireDevice::failed() const {
    return m_failed.load(std::memory_order_acquire);
}

void PipeWireDevice::process() noexcept {
    // Draining, the graph plays out what it holds and nothing more is rendered.
    if (m_draining.load(std::memory_order_acquire)) return;
    // The data thread is PipeWire's; once, it is raised as the pulse stream's thread is.
    if (!m_raised) {
        m_raised = true;
        raiseAudioThreadPriority();
    }
    // Woken too late for a cycle, the graph played it without us: a hole of silence. The trigger
    // of the cycle missed and of the next wake the thread once, so the graph's position has moved
    // on twice as far as from the call before.
    pw_time time{};
    if (pw_stream_get_time_n(m_stream, &time, sizeof time) == 0 && time.ticks > m_last_ticks) {
        const std::uint64_t advance = time.ticks - m_last_ticks;
        if (m_last_ticks != 0 && m_last_advance != 0 && advance >= 2 * m_last_advance) ranDry();
        m_last_advance = advance;
        m_last_ticks = time.ticks;
    }
    fillBuffer();
}

void PipeWireDevice::ranDry() noexcept {
    m_underflows.fetch_add(1, std::memory_order_relaxed);
    // A machine that stalls the thread that long will again: the graph is asked for a cycle a
    // period longer each time, up to the most, on the loop's thread (the request allocates).
    if (m_latency_periods.load(std::memory_order_relaxed) >= kMostLatencyPeriods) return;
    m_latency_periods.fetch_add(1, std::memory_order_relaxed);
    // SPA's method macros are GNU statement expressions, which clang names in its pedantic
    // warnings even from a system header's macro.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
#endif
    pw_loop_invoke(pw_thread_loop_get_loop(m_loop), &PipeWireStreamEvents::askLatency, 0, nullptr,
                   0, false, this);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
}

std::string PipeWireDevice::latencyProperty() const {
    const int frames = m_latency_periods.load(std::memory_order_relaxed) * m_period_frames;
    return std::to_string(frames) + "/" + std::to_string(m_rate_hz);
}

TimeNs PipeWireDevice::queuedNs() const noexcept {
    const std::int64_t frames =
        std::int64_t{m_latency_periods.load(std::memory_order_relaxed)} * m_period_frames;
    return frames * 1000 * kNsPerMs / m_rate_hz;
}

void PipeWireDevice::fillBuffer() noexcept {
    pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
    if (buffer == nullptr) return;
    spa_data& data = buffer->buffer->datas[0];
    if (data.data == nullptr || data.chunk == nullptr) {
        pw_stream_queue_buffer(m_stream, buffer);
        return;
    }
    std::uint64_t frames = data.maxsize / kFrameBytes;
    if (buffer->requested != 0) frames = std::min(frames, buffer->requested);
    auto* out = static_cast<float*>(data.data);
    for (std::uint64_t done = 0; done < frames;) {
        if (m_taken == m_period_frames) {
            m_renderer.renderAudio(m_period.data(), m_period_frames);
            m_taken = 0;
        }
        const auto n = std::min<std::uint64_t>(
            frames - done, static_cast<std::uint64_t>(m_period_frames - m_taken));
        std::copy_n(m_period.data() + 2 * m_taken, 2 * n, out + 2 * done);
        done += n;
        m_taken += static_cast<int>(n);
    }
    data.chunk->offset = 0;
    data.chunk->stride = kFrameBytes;
    data.chunk->size = static_cast<std::uint32_t>(frames * kFrameBytes);
    pw_stream_queue_buffer(m_stream, buffer);
}

} // namespace tavy
