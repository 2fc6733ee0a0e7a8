#pragma once
// The tone frequency of every MIDI note number: equal temperament on A4 = 440 Hz (note 69),
// rounded to the nearest whole hertz. The `ToneKey` setting indexes it.

#include <cstdint>

namespace tavy {

constexpr int kNoteCount = 128;

extern const std::int16_t NoteHz[kNoteCount];

} // namespace tavy
