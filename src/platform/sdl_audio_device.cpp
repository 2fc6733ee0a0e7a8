/*
 * Plays a renderer's float stereo through SDL, which calls back from its own audio thread for each
 * buffer. Opening starts the audio subsystem through a scoped guard, so an early return undoes the
 * start, while success passes it to the device, whose destructor gives it back. A device opens
 * paused, and no frames are rendered until start. The renderer is borrowed and must outlive the
 * device.
 */
#include "platform/sdl_audio_device.h"

#include <SDL.h>

#include <string_view>

namespace tavy {

namespace {

// Keeps SDL's audio subsystem started for as long as the object lives (SDL counts the starts).
class AudioSubsystem {
public:
    AudioSubsystem() : m_started(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~AudioSubsystem() {
        if (m_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    bool started() const { return m_started; }
    // Hands the start over to the device, which quits the subsystem when it closes.
    void keep() { m_started = false; }

private:
    bool m_started;
};

void SDLCALL audioCallback(void* user, Uint8* stream, int bytes) {
    auto* renderer = static_cast<SdlAudioDevice::Renderer*>(user);
    constexpr int kFrameBytes = 2 * static_cast<int>(sizeof(float));
    // A stereo float frame is 8 bytes, so a buffer of 4096 bytes asks for 512 frames.
    renderer->renderAudio(reinterpret_cast<float*>(stream), bytes / kFrameBytes);
}

} // namespace

std::optional<std::vector<std::string>> SdlAudioDevice::outputDeviceNames() {
    AudioSubsystem audio;
    if (!audio.started()) return std::nullopt;
    const int count = SDL_GetNumAudioDevices(0);
    // A negative count means SDL cannot tell, which differs from an empty list: no devices found.
    if (count < 0) return std::nullopt;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        // An unnamed device still takes its place, so that positions in the list keep matching
        // SDL's indexes.
        names.emplace_back(name ? name : "");
    }
    return names;
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(int index, int rate_hz, int period_frames,
                                                     Renderer& renderer, std::string& error) {
    AudioSubsystem audio;
    if (!audio.started()) {
        error = SDL_GetError();
        return nullptr;
    }
    const char* name = nullptr;
    // Index 0 leaves the name null, which SDL takes as the default device. Others count from one:
    // 3 opens SDL's device 2, the third name listed.
    if (index != 0) {
        if (index < 0 || index > SDL_GetNumAudioDevices(0)) {
            error = "no output device " + std::to_string(index);
            return nullptr;
        }
        name = SDL_GetAudioDeviceName(index - 1, 0);
    }

    SDL_AudioSpec want{};
    want.freq = rate_hz;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(period_frames);
    want.callback = audioCallback;
    want.userdata = &renderer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts for the hardware, so the callback always sees our format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (id == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    audio.keep();
    const std::string_view driver = SDL_GetCurrentAudioDriver();
    return std::unique_ptr<SdlAudioDevice>(
        new SdlAudioDevice(id, have.samples, driver == "disk" || driver == "dummy"));
}

SdlAudioDevice::SdlAudioDevice(unsigned device_id, int period_frames, bool paced_by_callbacks)
    : m_device_id(device_id), m_period_frames(period_frames),
      m_paced_by_callbacks(paced_by_callbacks) {}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(m_device_id); // waits for a callback in progress
    // Comes after the close, since this may be the last start and shut audio down.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::start() {
    SDL_PauseAudioDevice(m_device_id, 0);
}

bool SdlAudioDevice::failed() const {
    // A paused device has a status of its own, so one not yet started does not count as failed.
    return SDL_GetAudioDeviceStatus(m_device_id) == SDL_AUDIO_STOPPED;
}

} // namespace tavy
