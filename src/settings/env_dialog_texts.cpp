#include "settings/env_dialog_texts.h"

#include "engine/note_hz.h"

#include <cstdio>

namespace tavy {

std::string KeyCycText(int tone_key) {
    if (tone_key < 0 || tone_key >= kNoteCount) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%5dHz", NoteHz[tone_key]);
    return text;
}

std::string TestResultText(int measured_ms) {
    if (measured_ms <= 0) return "測定できませんでした";
    // PARIS and its word gap are 50 units, so the word takes 300 / cpm seconds.
    const long long ms = measured_ms;
    const long long cpm = (ms + 600000) / (2 * ms);
    char text[64];
    std::snprintf(text, sizeof text, "%lld.%03lld秒（%lld字/分）", ms / 1000, ms % 1000, cpm);
    return text;
}

} // namespace tavy
