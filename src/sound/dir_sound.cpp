/*
 * Makes each tone once as 8-bit samples in a slot, hands them to the mixer, and afterwards only
 * tells the mixer to start or stop that slot. MakeTone finds a slot, fills it, cuts it, may shape
 * its edges and then creates the mixer buffer, in that order. m_Buffers ties the methods together:
 * a slot is free while its flag is false, and plays and stops of a free slot are ignored.
 */
#include "sound/dir_sound.h"

#include "sound/audio_system.h"
#include "sound/tone_edge.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tavy {

namespace {

constexpr std::string_view kCaption = "Error";
constexpr std::uint8_t kCentre = 128;
// The square levels lie 72 below and 72 above kCentre.
constexpr std::uint8_t kSquareLow = 56;
constexpr std::uint8_t kSquareHigh = 200;

} // namespace

DIRSOUND::DIRSOUND(AudioSystem& audio, int device_index, MessageSink& messages)
    : m_audio(audio), m_messages(messages) {
    m_DSound = m_audio.openDevice(device_index);
    if (!m_DSound) m_messages.showMessage("オーディオデバイスの作成に失敗", kCaption);
}

DIRSOUND::~DIRSOUND() {
    // Buffers are released through m_DSound, so this loop must run before closeDevice.
    for (std::uint16_t slot = 0; slot < kSlotCount; ++slot)
        if (m_Buffers[slot]) FreeTone(slot);
    if (m_DSound) {
        m_DSound->setSlotsRunning(false);
        m_audio.closeDevice();
    }
}

std::uint16_t DIRSOUND::FindSlot() {
    for (std::uint16_t slot = 0; slot < kSlotCount; ++slot)
        if (!m_Buffers[slot]) return slot;
    throw ToneOutputError("使用できるチャンネルがありません");
}

std::uint16_t DIRSOUND::MakeTone(unsigned ms, int freq_hz, bool square, EdgeShape shape,
                                 std::uint32_t edge_frames) {
    // Without a device slot 0 is returned, which is harmless to play: no slot's flag is ever set
    // then.
    if (!m_DSound) return 0;
    const std::uint16_t slot = FindSlot();
    // The 32-bit product holds for up to 194783 ms, and the division truncates: 50 ms gives 1102
    // frames.
    const std::uint32_t n = ms * kSampleRateHz / 1000u;

    m_Samples[slot].reset(new (std::nothrow) std::uint8_t[std::size_t{n} * 2]);
    if (!m_Samples[slot]) throw ToneOutputError("波形データのメモリを確保できません");
    m_SampleBytes[slot] = n * 2;

    std::uint8_t* out = m_Samples[slot].get();
    std::uint8_t prev = 0;
    // At 441 Hz a cycle is 50 frames, so 1102 frames cross last at frame 1100 and the buffer keeps
    // 1101 frames, 2202 bytes.
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto s =
            static_cast<int>(std::sin(6.28318530718 * freq_hz * i / kSampleRateHz) * 100);
        // The low byte of the sample plus the centre, wrapping as a byte does: 28..228.
        auto v = static_cast<std::uint8_t>(static_cast<std::uint8_t>(s) + kCentre);
        // Tested before squaring; prev may hold a squared level, but that lies on the same side of
        // the centre as the sine did.
        if (prev < kCentre && v >= kCentre) last = i; // an upward crossing of the centre
        if (square) v = v < kCentre ? kSquareLow : kSquareHigh;
        out[2 * i] = v;
        out[2 * i + 1] = v;
        prev = v;
    }
    // The buffer ends on the frame of the last upward crossing: a whole number of cycles, so a loop
    // joins without a step. A tone of no frames keeps none (it has no crossing to end on).
    m_Sizes[slot] = n == 0 ? 0 : (last + 1) * 2;

    // Shaping needs the cut length in m_Sizes and must finish before the mixer is given the
    // samples.
    if (shape == EdgeShape::InBuffer) ShapeEdges(slot, freq_hz, square, edge_frames);
    CreateBuffer(slot, shape == EdgeShape::Keyed ? edge_frames : 0);
    return slot;
}

void DIRSOUND::ShapeEdges(std::uint16_t slot, int freq_hz, bool square, std::uint32_t edge_frames) {
    const std::uint32_t frames = m_Sizes[slot] / 2;
    // Both edges fit in the buffer, however short the cut left it.
    edge_frames = std::min(edge_frames, frames / 2);
    std::uint8_t* out = m_Samples[slot].get();
    // Computes the frame anew from its index instead of scaling the stored byte: gain 1 gives
    // MakeTone's value again, gain 0 gives 128.
    const auto shaped = [&](std::uint32_t i, float gain) {
        const double wave = std::sin(6.28318530718 * freq_hz * i / kSampleRateHz);
        int deviation;
        if (square) {
            // Low where the unshaped sine's sample lies below the centre, as in MakeTone.
            const bool low = static_cast<int>(wave * 100) < 0;
            // At gain 0.5 the low level becomes 128 - 36 = 92 and the high one 164.
            deviation = static_cast<int>(std::lround(
                (low ? kSquareLow - kCentre : kSquareHigh - kCentre) * static_cast<double>(gain)));
        } else {
            deviation = static_cast<int>(wave * 100 * static_cast<double>(gain));
        }
        const auto v = static_cast<std::uint8_t>(kCentre + deviation);
        out[2 * i] = v;
        out[2 * i + 1] = v;
    };
    for (std::uint32_t k = 0; k < edge_frames; ++k) {
        const float gain = edgeGain(k, edge_frames);
        shaped(k, gain);
        // The fall mirrors the rise: k = 0 shapes the first and the very last frame.
        shaped(frames - 1 - k, gain);
    }
}

bool DIRSOUND::CreateBuffer(std::uint16_t slot, std::uint32_t keyed_edge_frames) {
    // On failure the flag stays false, so FindSlot can give the slot out again.
    if (!m_DSound->createBuffer(slot, {m_Samples[slot].get(), m_Sizes[slot]}, keyed_edge_frames)) {
        m_messages.showMessage("セカンダリ・バッファの作成に失敗", kCaption);
        return false;
    }
    m_Buffers[slot] = true;
    return true;
}

void DIRSOUND::StartPrimary() {
    if (m_DSound) m_DSound->setSlotsRunning(true);
}

void DIRSOUND::PlayOut() {
    if (m_DSound) m_audio.playOut();
}

void DIRSOUND::StopPrimary() {
    if (m_DSound) m_DSound->setSlotsRunning(false);
}

// A set flag implies an open device, as only CreateBuffer sets it, so m_DSound needs no check of
// its own here or in StopBuffer.
void DIRSOUND::PlayBuffer(std::uint16_t slot, bool loop, TimeNs t) noexcept {
    if (holdsBuffer(slot)) m_DSound->play(slot, loop, t);
}

void DIRSOUND::StopBuffer(std::uint16_t slot, TimeNs t) noexcept {
    if (holdsBuffer(slot)) m_DSound->stop(slot, t);
}

int DIRSOUND::volumeCentibels(int volume) {
    const double x = volume * 787.4;
    // Values below 1 skip the logarithm, which has no finite value at 0. Volume 64 gives x =
    // 50393.6 and d of about 9404.7, hence -596; above 127 the result is capped at 0.
    const double d = x < 1.0 ? 0.0 : 2000.0 * std::log10(x);
    return std::min(static_cast<int>(d) - 10000, 0);
}

void DIRSOUND::SetVolume(int volume) {
    if (m_DSound) m_DSound->setSlotVolume(volumeCentibels(volume));
}

void DIRSOUND::SetBandConditions(BandConditions* band) {
    if (!m_DSound) return;
    if (band) {
        m_DSound->attachBand(band);
    } else {
        m_DSound->detachBand();
    }
}

void DIRSOUND::ReleaseBuffer(std::uint16_t slot) {
    if (!holdsBuffer(slot)) return;
    m_DSound->releaseBuffer(slot);
    m_Buffers[slot] = false;
}

void DIRSOUND::FreeTone(std::uint16_t slot) {
    if (slot >= kSlotCount) return;
    // The mixer lets go of the buffer before its samples are freed. Samples left by a failed
    // CreateBuffer are freed here too.
    ReleaseBuffer(slot);
    m_Samples[slot].reset();
    m_SampleBytes[slot] = 0;
    m_Sizes[slot] = 0;
}

std::uint32_t DIRSOUND::Size(std::uint16_t slot) const {
    return holdsBuffer(slot) ? m_Sizes[slot] : 0;
}

// Includes the frames beyond the cut, so the span can be longer than Size.
std::span<const std::uint8_t> DIRSOUND::Samples(std::uint16_t slot) const {
    if (slot >= kSlotCount || !m_Samples[slot]) return {};
    return {m_Samples[slot].get(), m_SampleBytes[slot]};
}

} // namespace tavy
