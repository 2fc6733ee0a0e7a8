#include "sound/builtin_synth.h"

#include "sound/mixer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <unistd.h>

namespace tavy {

namespace {

// FluidR3_GM is the fuller General MIDI set; TimGM6mb (6 MB) is the one the program depends on.
constexpr std::array<const char*, 2> kSoundFonts = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// One note at a time: the tone and the release tail of the one before it, with room for layered
// presets.
constexpr int kPolyphony = 16;
// FluidSynth's default gain of 0.2 leaves a single note far below the WAVE tones' level.
constexpr double kGain = 0.6;
constexpr int kCrossfadeFrames = 8;
// A note's level is measured over its first two seconds: some presets beat between two detuned
// voices every third of a second (TimGM6mb's square lead), and a window of a dash catches the top
// of a beat, 2 dB above the note's mean. Rendering them takes a few ms, once a practice.
constexpr int kMeasuredFrames = 2 * kMixerRateHz;
constexpr int kReverbDepth = 91;

// FluidSynth writes its complaints to standard error; a missing or broken SoundFont is reported
// to the user by the caller instead.
void silenceFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

} // namespace

void BuiltinSynth::Deleters::operator()(fluid_settings_t* settings) const {
    delete_fluid_settings(settings);
}

void BuiltinSynth::Deleters::operator()(fluid_synth_t* synth) const {
    delete_fluid_synth(synth);
}

std::string BuiltinSynth::findSoundFont() {
    for (const char* path : kSoundFonts)
        if (::access(path, R_OK) == 0) return path;
    return {};
}

std::unique_ptr<BuiltinSynth> BuiltinSynth::load(const std::string& soundfont_path) {
    silenceFluidLog();
    std::unique_ptr<BuiltinSynth> synth(new BuiltinSynth());
    synth->m_settings.reset(new_fluid_settings());
    fluid_settings_t* settings = synth->m_settings.get();
    if (settings == nullptr) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", kMixerRateHz);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.polyphony", kPolyphony);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    // The reverb answers controller 91 (the reverb depth setting); chorus is not offered.
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    // Only the samples of the instruments in use are read, when a channel selects them: a full
    // General MIDI SoundFont (148 MB) then costs what one instrument needs, not all of it.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    synth->m_synth.reset(new_fluid_synth(settings));
    if (synth->m_synth == nullptr) return nullptr;
    // Loaded without giving every channel its default instrument, which would read the samples of
    // a piano on fifteen channels and of the drum kit: only channel 1 plays, so only it gets its
    // General MIDI default (a program change then swaps it for the instrument chosen).
    if (soundfont_path.empty() ||
        fluid_synth_sfload(synth->m_synth.get(), soundfont_path.c_str(), 0) == FLUID_FAILED ||
        fluid_synth_program_change(synth->m_synth.get(), 0, 0) == FLUID_FAILED)
        return nullptr;
    synth->m_soundfont_path = soundfont_path;
    const int block = fluid_synth_get_internal_bufsize(synth->m_synth.get());
    synth->m_block_frames = block;
    for (std::vector<float>* buffer :
         {&synth->m_left, &synth->m_right, &synth->m_fade_left, &synth->m_fade_right})
        buffer->assign(static_cast<std::size_t>(block), 0.0f);
    synth->m_next = block; // nothing rendered yet
    return synth;
}

BuiltinSynth::~BuiltinSynth() = default;

void BuiltinSynth::shortMessage(std::uint32_t msg) noexcept {
    fluid_synth_t* synth = m_synth.get();
    const int channel = msg & 0x0F;
    const int data1 = (msg >> 8) & 0x7F;
    const int data2 = (msg >> 16) & 0x7F;
    switch (msg & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
    case 0x90: fluid_synth_noteon(synth, channel, data1, data2); break; // velocity 0 ends the note
    case 0xA0: fluid_synth_key_pressure(synth, channel, data1, data2); break;
    case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7); break;
    default: return; // system messages mean nothing to the synthesizer
    }
    m_restart = true;
}

void BuiltinSynth::silence() noexcept {
    fluid_synth_t* synth = m_synth.get();
    fluid_synth_all_sounds_off(synth, -1);
    for (int channel = 0; channel < fluid_synth_count_midi_channels(synth); ++channel)
        fluid_synth_cc(synth, channel, 121, 0); // reset all controllers
    // A set-up that names no program keeps the one it finds: the loaded default, as at load.
    fluid_synth_program_change(synth, 0, 0);
    // The reverb's tail is rendered away: a second of silence, block by block.
    for (int frames = 0; frames < kMixerRateHz; frames += m_block_frames)
        renderBlock();
    m_next = m_block_frames;
    m_restart = false;
    m_fade_frames = 0;
}

float BuiltinSynth::measureNote(std::uint32_t note_on) noexcept {
    fluid_synth_t* synth = m_synth.get();
    const int channel = note_on & 0x0F;
    int reverb = 0;
    fluid_synth_get_cc(synth, channel, kReverbDepth, &reverb);
    fluid_synth_cc(synth, channel, kReverbDepth, 0);
    fluid_synth_noteon(synth, channel, (note_on >> 8) & 0x7F, (note_on >> 16) & 0x7F);
    double sum = 0;
    int frames = 0;
    for (; frames < kMeasuredFrames; frames += m_block_frames) {
        renderBlock();
        for (int i = 0; i < m_block_frames; ++i)
            sum += static_cast<double>(m_left[i]) * m_left[i] +
                   static_cast<double>(m_right[i]) * m_right[i];
    }
    fluid_synth_all_sounds_off(synth, channel);
    fluid_synth_cc(synth, channel, kReverbDepth, reverb);
    m_next = m_block_frames;
    m_restart = false;
    m_fade_frames = 0;
    // The mean of both channels' power is half the squared peak of a sine as strong.
    return static_cast<float>(std::sqrt(sum / frames));
}

void BuiltinSynth::renderBlock() noexcept {
    fluid_synth_write_float(m_synth.get(), m_block_frames, m_left.data(), 0, 1, m_right.data(), 0,
                            1);
    m_next = 0;
}

void BuiltinSynth::render(float* stereo, int frames) noexcept {
    if (m_restart) {
        m_restart = false;
        // The old block's next frames fade out while the new block fades in, over a fraction of a
        // millisecond: long enough to smooth the jump, short enough to keep the new note's onset.
        m_fade_frames = std::min(m_block_frames - m_next, kCrossfadeFrames);
        std::copy_n(m_left.begin() + m_next, m_fade_frames, m_fade_left.begin());
        std::copy_n(m_right.begin() + m_next, m_fade_frames, m_fade_right.begin());
        renderBlock();
    }
    for (int i = 0; i < frames; ++i) {
        if (m_next == m_block_frames) {
            renderBlock();
            m_fade_frames = 0;
        }
        float left = m_left[m_next];
        float right = m_right[m_next];
        if (m_next < m_fade_frames) {
            const float in = static_cast<float>(m_next + 1) / static_cast<float>(m_fade_frames + 1);
            left = left * in + m_fade_left[m_next] * (1.0f - in);
            right = right * in + m_fade_right[m_next] * (1.0f - in);
        }
        stereo[2 * i] += left;
        stereo[2 * i + 1] += right;
        ++m_next;
    }
}

} // namespace tavy
