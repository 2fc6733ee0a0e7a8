#pragma once
// The built-in General MIDI synthesizer: FluidSynth with a General MIDI SoundFont, rendered inside
// our mixer as a MixerSource.
//
// FluidSynth applies a message at the start of its next internal block (64 frames), so a message
// that arrives in the middle of a block would sound up to 2.9 ms late. To keep every note on its
// frame, the synthesizer is rendered block by block into our own buffer; a message due in the
// middle of a block drops the rest of that block and starts a new one with the message applied,
// crossfading from the dropped frames into it over a few frames so the jump does not click.
//
// Threads: load() runs on the practice thread; from attaching to the mixer until detaching, only
// the audio thread touches the synthesizer (shortMessage, render); the practice thread destroys it
// after detaching. FluidSynth's own locking is switched off: one owner at a time needs none.

#include "sound/mixer_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace tavy {

class BuiltinSynth : public MixerSource {
public:
    // The SoundFont the synthesizer plays: FluidR3_GM when it is installed, else the smaller
    // TimGM6mb; empty when neither is there.
    static std::string findSoundFont();

    // A synthesizer at 22050 Hz with `soundfont_path` loaded; null when the SoundFont cannot be
    // loaded or the synthesizer cannot be made.
    static std::unique_ptr<BuiltinSynth> load(const std::string& soundfont_path);
    ~BuiltinSynth() override;

    BuiltinSynth(const BuiltinSynth&) = delete;
    BuiltinSynth& operator=(const BuiltinSynth&) = delete;

    void shortMessage(std::uint32_t msg) noexcept override;
    void render(float* stereo, int frames) noexcept override;

    const std::string& soundFontPath() const { return m_soundfont_path; }
    // Not while a mixer renders it: ends every note and its release, resets every channel's
    // controllers and channel 1's program and lets the reverb die away, so the next practice
    // starts from silence, as after loading, with the samples already read.
    void silence() noexcept;
    // Not while a mixer renders it: the level of the note `note_on` starts, as the peak of a sine
    // of the same power over its first blocks. The note is rendered aside, kept out of the reverb
    // and cut off again; the next render starts afresh.
    float measureNote(std::uint32_t note_on) noexcept;

private:
    struct Deleters {
        void operator()(_fluid_hashtable_t* settings) const;
        void operator()(_fluid_synth_t* synth) const;
    };

    BuiltinSynth() = default;
    void renderBlock() noexcept;

    // The synthesizer uses its settings to the end: declared after them, it is deleted first.
    std::unique_ptr<_fluid_hashtable_t, Deleters> m_settings;
    std::unique_ptr<_fluid_synth_t, Deleters> m_synth;
    std::string m_soundfont_path;
    // Audio thread only, sized at load. One internal block of FluidSynth per channel, the frames of
    // it not yet output starting at m_next; the dropped frames that fade into a new block.
    int m_block_frames = 0;
    std::vector<float> m_left;
    std::vector<float> m_right;
    int m_next = 0;
    bool m_restart = false; // a message arrived: the next frame starts a new block
    std::vector<float> m_fade_left;
    std::vector<float> m_fade_right;
    int m_fade_frames = 0;
};

} // namespace tavy
