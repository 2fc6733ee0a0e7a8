#pragma once
// What the memo shows for a decoded character, for every decoder.

#include "engine/code_entry.h"
#include "engine/show_char_sink.h"

#include <cstdint>

namespace tavy {

// Calls `post(value)` for each show value of `entry`, in order: the character itself, or a
// prosign's two letters between brackets.
template <typename Post> void forEachShown(const CodeEntry& entry, Post&& post) {
    if ((entry.Code >> 8) != 0) {
        post(showchar::kBracketOpen);
        post(static_cast<std::uint32_t>(entry.Code & 0xFFu));
        post(static_cast<std::uint32_t>(entry.Code >> 8));
        post(showchar::kBracketClose);
    } else {
        post(static_cast<std::uint32_t>(entry.Code));
    }
}

} // namespace tavy
