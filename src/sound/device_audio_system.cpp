#include "sound/device_audio_system.h"

#include "platform/pulse_audio_device.h"
#include "platform/sdl_audio_device.h"

#include <cstdlib>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

namespace tavy {

namespace {

// A count or a time for the trace's int arguments, held at the largest int.
template <typename Number> int traceArg(Number value) {
    return static_cast<int>(
        std::min<Number>(value, static_cast<Number>(std::numeric_limits<int>::max())));
}

} // namespace

std::unique_ptr<AudioDevice> openSystemAudioDevice(int index, int rate_hz, int period_frames,
                                                   AudioUse use, AudioDevice::Renderer& renderer,
                                                   std::string& error) {
    // The default device of a desktop with a sound server goes through the server's own
    // interface, which says when a frame is heard. A driver named in SDL_AUDIODRIVER is the
    // user's choice, and SDL serves it, the devices it lists and a desktop without a server.
    const char* sdl_driver = std::getenv("SDL_AUDIODRIVER");
    if (index == 0 && (sdl_driver == nullptr || *sdl_driver == '\0')) {
        std::string server_error;
        if (auto device =
                PulseAudioDevice::open(rate_hz, period_frames, use, renderer, server_error))
            return device;
    }
    return SdlAudioDevice::open(index, rate_hz, period_frames, renderer, error);
}

DeviceAudioSystem::DeviceAudioSystem(const Clock& clock, MessageSink& messages, EngineTrace* trace,
                                     AudioDeviceOpener open_device)
    : m_clock(clock), m_messages(messages), m_trace(trace), m_open_device(std::move(open_device)) {}

DeviceAudioSystem::~DeviceAudioSystem() {
    close();
}

Mixer* DeviceAudioSystem::openDevice(int index) {
    if (m_device) {
        // One output at a time uses the device (the built-in synthesizer shares the WAVE one).
        reportFailure();
        ++m_open_count;
        return m_mixer.get();
    }
    m_mixer = std::make_unique<Mixer>();
    std::string error;
    const bool follows_key = m_use == AudioUse::FollowingKey;
    m_latency_ns = follows_key ? kKeyLatencyNs : kLatencyNs;
    m_device = m_open_device(index, kMixerRateHz, follows_key ? kKeyPeriodFrames : kPeriodFrames,
                             m_use, *this, error);
    if (!m_device) {
        m_mixer.reset();
        return nullptr;
    }
    m_frame_clock.emplace(m_device->periodFrames(), m_latency_ns,
                          m_device->pacedByCallbacks() ? DevicePacing::Callbacks
                                                       : DevicePacing::OwnClock);
    m_render_device = m_device.get();
    m_opened_queued_ns = m_device->queuedNs();
    m_open_count = 1;
    m_failure_reported = false;
    m_device->start();
    // What the device's callbacks measured while it started is not its steady pace.
    m_clock_afresh.store(true, std::memory_order_release);
    return m_mixer.get();
}

void DeviceAudioSystem::closeDevice() {
    if (m_open_count == 0) return;
    reportFailure();
    if (--m_open_count == 0) close();
}

void DeviceAudioSystem::close() {
    reportUnderflows();
    m_device.reset(); // waits for a callback in progress
    reportLatencySteps();
    m_mixer.reset();
    m_open_count = 0;
}

void DeviceAudioSystem::playOut() {
    // With another output still sounding, the device goes on.
    if (m_open_count != 1 || m_device->failed()) return;
    // Every command so far has its frame at most a latency, and what late commands added to it,
    // from now; once a period more has been rendered the device plays out what it keeps queued, so
    // the last tone is heard whole. A device plays in real time, whatever clock the practice keeps.
    const std::int64_t frames = m_device->periodFrames() + m_mixer->addedLatencyFrames();
    std::this_thread::sleep_for(std::chrono::nanoseconds(m_latency_ns) +
                                std::chrono::nanoseconds(frames * 1000 * kNsPerMs / kMixerRateHz));
    m_device->drain();
}

void DeviceAudioSystem::reportFailure() {
    if (m_failure_reported || !m_device || !m_device->failed()) return;
    m_failure_reported = true;
    m_messages.showMessage("オーディオデバイスが停止したため、音が出ていません。", "Error");
}

void DeviceAudioSystem::reportLatencySteps() {
    if (!m_trace || !m_mixer || m_mixer->latencySteps() == 0) return;
    const std::int64_t added_us = m_mixer->addedLatencyFrames() * 1'000'000 / kMixerRateHz;
    const std::array<int, 2> args{traceArg(m_mixer->latencySteps()), traceArg(added_us)};
    m_trace->out(m_clock.now(), "latency", 2, args.data());
}

void DeviceAudioSystem::reportUnderflows() {
    if (!m_trace || !m_device || m_device->underflows() == 0) return;
    const std::array<int, 3> args{traceArg(m_device->underflows()),
                                  traceArg(m_opened_queued_ns / 1000),
                                  traceArg(m_device->queuedNs() / 1000)};
    m_trace->out(m_clock.now(), "underflow", 3, args.data());
}

void DeviceAudioSystem::renderAudio(float* stereo, int frames) noexcept {
    // A device that measures when its next frame is heard gives the time that frame stands for
    // whatever this callback's wake-up jitter; the queue it keeps is a steady part of it. (A
    // queue deepened after the device ran dry plays what is written from then on later, and the
    // rest of the practice with it: no tone is cut.)
    TimeNs at = m_clock.now();
    const TimeNs delay_ns = m_render_device->outputDelayNs();
    if (delay_ns != AudioDevice::kUnknownDelayNs) at += delay_ns - m_render_device->queuedNs();
    if (m_clock_afresh.exchange(false, std::memory_order_acquire)) m_frame_clock->forget();
    const FrameMap map = m_frame_clock->onCallback(at, m_mixer->firstFrame());
    m_mixer->render(stereo, frames, map);
}

std::unique_ptr<AudioSystem> makeDeviceAudioSystem(const Clock& clock, MessageSink& messages,
                                                   EngineTrace* trace) {
    return std::make_unique<DeviceAudioSystem>(clock, messages, trace);
}

std::optional<std::vector<std::string>> listOutputDevices() {
    return SdlAudioDevice::outputDeviceNames();
}

} // namespace tavy
