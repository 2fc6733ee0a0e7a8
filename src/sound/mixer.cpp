/*
 * Turns timestamped commands into sound at exact output frames. Commands enter a ring through
 * `push`; `render` takes them out in order, cuts its span at each due frame, lets `apply` change a
 * voice or forward MIDI, and has `renderSegment` make the samples in between. Buffers and
 * attachments cross threads as atomics that are loaded afresh for each segment. Before a buffer is
 * freed or a detach returns, the pointer is cleared and `waitForRenderToPass` watches the epoch,
 * which `render` makes odd on entry and even on exit.
 */
#include "sound/mixer.h"

#include "sound/tone_edge.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <thread>

namespace tavy {

namespace {
// 128 is the centre of an 8-bit unsigned sample; full scale is 128 steps either way.
constexpr int kCentre = 128;
constexpr float kStep = 1.0f / 128.0f;
} // namespace

std::int64_t FrameMap::frameAt(TimeNs t) const {
    // Hours of nanoseconds times a rate in millihertz overflow 64 bits: widen for the product.
    __extension__ using Wide = __int128;
    constexpr Wide kDivisor = 1'000'000'000'000; // ns per s times mHz per Hz
    const Wide scaled = static_cast<Wide>(t - origin_ns) * rate_mhz;
    Wide frames = scaled / kDivisor;
    // Division rounds toward zero, so without this the frames on either side of the origin would
    // merge: 1 ns before it at 22050 Hz gives -22,050,000 / 10^12 = 0, which the decrement turns
    // into frame -1.
    if (scaled % kDivisor != 0 && scaled < 0) --frames; // floor, not truncation
    return origin_frame + static_cast<std::int64_t>(frames);
}

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

bool Mixer::createBuffer(int slot, std::span<const std::uint8_t> samples,
                         std::uint32_t keyed_edge_frames) {
    assert(slot >= 0 && slot < kMixerSlotCount);
    SlotBuffer& buffer = m_buffers[static_cast<std::size_t>(slot)];
    // The old block goes first, through the grace period, because the move at the end would free
    // it while a render might still read it. So a failed allocation below leaves the slot empty,
    // not with its former sound.
    if (buffer.memory) releaseBuffer(slot);
    const auto frames = static_cast<std::uint32_t>(samples.size() / kSlotFrameBytes);
    const std::size_t bytes = std::size_t{frames} * kSlotFrameBytes;
    std::unique_ptr<std::uint8_t[]> memory(new (std::nothrow) std::uint8_t[bytes]);
    if (!memory) return false;
    std::copy_n(samples.data(), bytes, memory.get());
    // Filled before it is published: the release store hands the audio thread finished samples.
    buffer.frames.store(frames, std::memory_order_relaxed);
    buffer.edge_frames.store(keyed_edge_frames, std::memory_order_relaxed);
    buffer.data.store(memory.get(), std::memory_order_release);
    buffer.serial.fetch_add(1, std::memory_order_seq_cst);
    buffer.memory = std::move(memory);
    return true;
}

bool Mixer::holdsBuffer(int slot) const {
    assert(slot >= 0 && slot < kMixerSlotCount);
    return m_buffers[static_cast<std::size_t>(slot)].memory != nullptr;
}

void Mixer::releaseBuffer(int slot) {
    assert(slot >= 0 && slot < kMixerSlotCount);
    SlotBuffer& buffer = m_buffers[static_cast<std::size_t>(slot)];
    if (!buffer.memory) return;
    // A new serial stops any voice on this buffer at the next render; the grace period then lets a
    // render that read the old pointer finish before the memory goes.
    buffer.serial.fetch_add(1, std::memory_order_seq_cst);
    buffer.data.store(nullptr, std::memory_order_seq_cst);
    buffer.frames.store(0, std::memory_order_relaxed);
    waitForRenderToPass();
    buffer.memory.reset();
}

void Mixer::setSlotVolume(int centibels) noexcept {
    m_slot_centibels.store(std::clamp(centibels, kSilentCentibels, 0), std::memory_order_relaxed);
}

void Mixer::setSlotsRunning(bool running) noexcept {
    m_slots_running.store(running, std::memory_order_relaxed);
}

void Mixer::attachSource(MixerSource* source) noexcept {
    m_source.store(source, std::memory_order_release);
}

void Mixer::detachSource() noexcept {
    m_source.store(nullptr, std::memory_order_seq_cst);
    waitForRenderToPass();
}

void Mixer::attachBand(BandConditions* band) noexcept {
    m_band.store(band, std::memory_order_release);
}

void Mixer::detachBand() noexcept {
    m_band.store(nullptr, std::memory_order_seq_cst);
    waitForRenderToPass();
}

void Mixer::play(int slot, bool loop, TimeNs t) noexcept {
    // `apply` indexes its arrays with this number unchecked, so a bad slot is turned away here; it
    // is not counted as dropped.
    if (slot < 0 || slot >= kMixerSlotCount) return;
    push({t, 0, Op::Play, static_cast<std::uint8_t>(slot), loop});
}

void Mixer::stop(int slot, TimeNs t) noexcept {
    if (slot < 0 || slot >= kMixerSlotCount) return;
    push({t, 0, Op::Stop, static_cast<std::uint8_t>(slot), false});
}

void Mixer::postMidi(TimeNs t, std::uint32_t msg) noexcept {
    push({t, msg, Op::Midi, 0, false});
}

void Mixer::push(const Command& command) noexcept {
    if (!m_commands.tryPush(command)) m_dropped.fetch_add(1, std::memory_order_relaxed);
}

void Mixer::render(float* stereo, int frames, const FrameMap& map) noexcept {
    m_render_epoch.fetch_add(1, std::memory_order_seq_cst);

    const int centibels = m_slot_centibels.load(std::memory_order_relaxed);
    if (centibels != m_gain_centibels) {
        m_gain_centibels = centibels;
        // The floor is made exactly 0, where the formula would leave 10^-5. Otherwise 2000
        // centibels are a factor of ten: -600 gives 10^-0.3, about 0.5.
        m_gain = centibels <= kSilentCentibels
                     ? 0.0f
                     : static_cast<float>(std::pow(10.0, centibels / 2000.0));
    }

    int done = 0;
    while (done < frames) {
        int end = frames;
        while (const Command* command = m_commands.front()) {
            const std::int64_t due = map.frameAt(command->t) + m_delay_frames - m_frame;
            if (due > 0) {
                // The segment stops at the command, which stays in the ring and is met again with
                // `due` 0. With 512 frames, 100 done and `due` 50, `end` is 150; with `due` 1000
                // it is 512 and the command waits for a later render.
                end = static_cast<int>(std::min<std::int64_t>(frames - done, due)) + done;
                break;
            }
            if (due < 0) {
                // Late: this command sounds now and the rest of the timeline moves with it.
                m_delay_frames -= due;
                // A command 30 frames late adds 30 to the delay; one timed 100 frames after it is
                // then still 100 frames away.
                m_latency_steps.fetch_add(1, std::memory_order_relaxed);
                m_added_latency_frames.store(m_delay_frames, std::memory_order_relaxed);
            }
            apply(*command);
            m_commands.pop();
        }
        // Whatever was due now has been applied, so the segment holds at least one frame and the
        // loop always moves on.
        renderSegment(stereo + 2 * done, end - done);
        m_frame += end - done;
        done = end;
    }

    m_render_epoch.fetch_add(1, std::memory_order_seq_cst);
}

void Mixer::apply(const Command& command) noexcept {
    if (command.op == Op::Midi) {
        if (MixerSource* source = m_source.load(std::memory_order_acquire))
            source->shortMessage(command.msg);
        return;
    }
    Voice& voice = m_voices[command.slot];
    if (command.op == Op::Stop) {
        // A shaped tone falls from the stop on; a hard one ends here.
        if (voice.playing && voice.edge_frames > 0) {
            voice.releasing = true;
        } else {
            voice.playing = false;
        }
        return;
    }
    const SlotBuffer& buffer = m_buffers[command.slot];
    // Read before the pointer: if the slot is changed between the two, the voice holds an outdated
    // serial and `renderSegment` stops it.
    voice.serial = buffer.serial.load(std::memory_order_seq_cst);
    const bool was_playing = voice.playing;
    voice.playing = buffer.data.load(std::memory_order_acquire) != nullptr;
    voice.loop = command.loop;
    voice.position = 0;
    voice.edge_frames = buffer.edge_frames.load(std::memory_order_acquire);
    voice.releasing = false;
    // A play during a fall rises again from the level reached, with no step.
    if (!was_playing) voice.edge_step = 0;
    // A replay at full level has no second rise. The new buffer's edge may be shorter than the old
    // one's: a step of 110 becomes 60 when the edge is now 60 frames.
    voice.edge_step = std::min(voice.edge_step, voice.edge_frames);
}

bool Mixer::mixEdge(Voice& voice, const std::uint8_t* in, float* out, std::uint32_t run,
                    float scale, bool audible) noexcept {
    // With an edge of 4 frames a rise uses steps 0, 1, 2, 3 and then full level. A fall counts
    // down before use, so from full level it takes 3, 2, 1, 0, the mirror image.
    for (std::uint32_t i = 0; i < run; ++i) {
        if (voice.releasing) {
            if (voice.edge_step == 0) return false;
            --voice.edge_step;
        }
        const std::uint32_t step = voice.edge_step;
        if (!voice.releasing && step < voice.edge_frames) ++voice.edge_step;
        if (!audible) continue;
        const float gain =
            step < voice.edge_frames ? edgeGain(step, voice.edge_frames) * scale : scale;
        out[2 * i] += static_cast<float>(in[2 * i] - kCentre) * gain;
        out[2 * i + 1] += static_cast<float>(in[2 * i + 1] - kCentre) * gain;
    }
    return !(voice.releasing && voice.edge_step == 0);
}

void Mixer::renderSegment(float* stereo, int frames) noexcept {
    std::fill_n(stereo, 2 * frames, 0.0f);
    const bool running = m_slots_running.load(std::memory_order_relaxed);
    const float scale = m_gain * kStep;

    for (std::size_t slot = 0; slot < m_voices.size(); ++slot) {
        Voice& voice = m_voices[slot];
        if (!voice.playing) continue;
        const SlotBuffer& buffer = m_buffers[slot];
        const std::uint8_t* data = buffer.data.load(std::memory_order_seq_cst);
        const std::uint32_t length = buffer.frames.load(std::memory_order_relaxed);
        // The length test also keeps the loop below finite: a looping voice of length 0 would take
        // runs of 0 frames for ever.
        if (buffer.serial.load(std::memory_order_seq_cst) != voice.serial || !data || length == 0) {
            voice.playing = false;
            continue;
        }
        int at = 0;
        while (at < frames && voice.playing) {
            // `position` is wrapped at `length`, so the difference is at least 1. A loop of 100
            // frames at position 90 fills 64 frames as a run of 10, then one of 54 from the start.
            const std::uint32_t run = std::min<std::uint32_t>(
                static_cast<std::uint32_t>(frames - at), length - voice.position);
            const std::uint8_t* in = data + std::size_t{voice.position} * kSlotFrameBytes;
            float* out = stereo + 2 * at;
            if (voice.releasing || voice.edge_step < voice.edge_frames) {
                // On a shaped edge: a fall that ends here ends the tone.
                if (!mixEdge(voice, in, out, run, scale, running)) {
                    voice.playing = false;
                    break;
                }
            } else if (running) {
                for (std::uint32_t k = 0; k < 2 * run; ++k)
                    out[k] += static_cast<float>(in[k] - kCentre) * scale;
            }
            voice.position += run;
            at += static_cast<int>(run);
            if (voice.position >= length) {
                voice.position = 0;
                voice.playing = voice.loop;
            }
        }
    }

    if (MixerSource* source = m_source.load(std::memory_order_acquire))
        source->render(stereo, frames);
    if (BandConditions* band = m_band.load(std::memory_order_acquire)) {
        // The synthesizer's notes carry their own level; the slots' sum follows the volume.
        const float slots_gain = running ? m_gain : 0.0f;
        band->process(stereo, frames, band->signal() == BandSignal::Synth ? 1.0f : slots_gain);
    }
}

void Mixer::waitForRenderToPass() const noexcept {
    const std::uint64_t epoch = m_render_epoch.load(std::memory_order_seq_cst);
    if ((epoch & 1) == 0) return;
    // Any change ends the wait, not just an even value: from epoch 7, both 8 and 9 mean that the
    // watched render is over. Called from inside `render`, this would never return.
    while (m_render_epoch.load(std::memory_order_acquire) == epoch)
        std::this_thread::yield();
}

} // namespace tavy
