#pragma once
// The scripted key of `tavy-cli decode --keys FILE`: one line "T BITS" per change of the contacts.
// From T ms after the tone stream starts (T may carry a decimal fraction) the key's contact bits
// are BITS (1 dot or straight key, 2 dash, 3 both; 0 up). Blank lines are allowed; times never go
// back.

#include "engine/clock.h"

#include <istream>
#include <string>
#include <variant>
#include <vector>

namespace tavy {

struct KeyChange {
    TimeNs t;
    int bits;
};

// A line that is not "T BITS": its number (from 1) and what is wrong with it.
struct KeyScriptError {
    int line;
    std::string reason;
};

std::variant<std::vector<KeyChange>, KeyScriptError> parseKeyScript(std::istream& in);

} // namespace tavy
