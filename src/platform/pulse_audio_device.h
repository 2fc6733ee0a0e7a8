#pragma once
// An audio output device on a PulseAudio server or PipeWire's pulse server: float stereo at a
// fixed rate, filled by a renderer in the stream's write callback, with a measure of when the
// frames written are heard.
//
// Unlike SDL's stream, which keeps a single period queued (less than PipeWire's cycle asks for at
// once, so it runs dry) and cannot say when a frame plays, this one keeps a few periods queued (a
// late wake-up of the server or of us does not run it dry) and tells the renderer how long until
// its next frame is heard (outputDelayNs), for what is listened to less the sink's steady latency:
// on PulseAudio from the server's timing reports, on PipeWire, whose reports drift, from what is
// queued before the frame.
//
// Threads: open, start, failed and destruction on one ordinary thread; the renderer runs on the
// stream's mainloop thread (libpulse's threaded mainloop) and must not allocate, lock or block.

#include "platform/audio_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct pa_context;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;
struct pa_server_info;
struct pa_stream;
struct pa_threaded_mainloop;

namespace tavy {

class PulseAudioDevice final : public AudioDevice {
public:
    // Opens a playback stream on the default sink of the user's server at `rate_hz`, rendered
    // `period_frames` frames at a time, corked. Never starts a server. Returns null and a reason
    // in `error` when no server answers or the stream cannot be made. `use` sets the depth of
    // the queue on the server.
    static std::unique_ptr<PulseAudioDevice> open(int rate_hz, int period_frames, AudioUse use,
                                                  Renderer& renderer, std::string& error);
    ~PulseAudioDevice() override;
    PulseAudioDevice(const PulseAudioDevice&) = delete;
    PulseAudioDevice& operator=(const PulseAudioDevice&) = delete;

    // Returns once the server plays the stream and its timing reports have settled (at most a
    // few seconds).
    void start() override;
    void drain() override;
    bool failed() const override;
    int periodFrames() const override { return m_period_frames; }
    bool pacedByCallbacks() const override { return false; }
    TimeNs outputDelayNs() const noexcept override { return m_output_delay_ns; }
    TimeNs queuedNs() const noexcept override {
        return m_queued_ns.load(std::memory_order_relaxed);
    }
    std::uint64_t underflows() const noexcept override {
        return m_underflows.load(std::memory_order_relaxed);
    }

private:
    PulseAudioDevice(int rate_hz, int period_frames, AudioUse use, Renderer& renderer);
    bool connect(std::string& error);
    // Mainloop thread: renders whole periods while the server has room for them.
    void fill() noexcept;
    // Mainloop thread: when the next frame written is heard, by the server's timing reports
    // (what is queued before it plus what the sink holds); for what is listened to, less the
    // sink's configured latency.
    TimeNs serverLatencyNs() noexcept;
    // Mainloop thread: what is queued before the next frame written, counted from the room the
    // server gives; the sink's steady latency is left out, and a wake-up's lateness with it.
    TimeNs queuedBeforeNextNs() noexcept;
    // Mainloop thread: keeps what the server queues, `tlength_bytes`, as queuedNs.
    void keepQueued(std::uint32_t tlength_bytes) noexcept;
    // How long `bytes` of the stream take to play.
    TimeNs playingNs(std::int64_t bytes) const noexcept;
    // Mainloop thread, after the stream ran dry: asks the server to queue a period more, up to the
    // most for the stream's use.
    void deepenQueue() noexcept;
    // Holding the mainloop's lock: arms `m_waited` to be set after `ms` (the caller frees the
    // event).
    pa_time_event* armTimeout(int ms);
    // Holding the mainloop's lock: waits until `*done` (if given) or `ms` have passed; returns
    // whether `*done` came.
    bool waitMs(int ms, const bool* done);

    static void onContextState(pa_context* context, void* user);
    static void onStreamState(pa_stream* stream, void* user);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* user);
    static void onServerInfo(pa_context* context, const pa_server_info* info, void* user);
    static void onStarted(pa_stream* stream, void* user);
    static void onWaited(pa_mainloop_api* api, pa_time_event* event, const timeval* tv, void* user);
    static void onDrained(pa_stream* stream, int success, void* user);
    static void onUnderflow(pa_stream* stream, void* user);
    static void onQueueDeepened(pa_stream* stream, int success, void* user);

    int m_rate_hz;
    int m_period_frames;
    AudioUse m_use;
    Renderer& m_renderer;
    // Written on the mainloop thread (and by open, before it renders).
    std::atomic<TimeNs> m_queued_ns{0};
    std::atomic<std::uint64_t> m_underflows{0};
    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // Mainloop thread (and start, holding the mainloop's lock).
    bool m_started = false;
    bool m_server_is_pipewire = false;
    bool m_playing = false;            // the server has started playing the stream
    bool m_waited = false;             // a wait's time ran out
    std::uint32_t m_asked_tlength = 0; // the queue last asked of the server, in bytes
    TimeNs m_output_delay_ns = kUnknownDelayNs;
    std::atomic<bool> m_failed{false};
};

} // namespace tavy
