#pragma once
// The instrument names shown beside the ToneNo selector: index 0 is "System Beep", 1-128 the
// General MIDI programs in General MIDI order. The texts are the program's own, spellings included.

#include <array>
#include <string_view>

namespace tavy {

constexpr int kGMNameCount = 129;

extern const std::array<std::string_view, kGMNameCount> GMNames;

} // namespace tavy
