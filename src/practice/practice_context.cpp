/*
 * Feeds a byte string to `SendChar` in order; units already counted are lost once a byte returns a
 * negative result.
 */
#include "practice/practice_context.h"

namespace tavy {

int PracticeContext::SendText(std::string_view cp932) {
    int units = 0;
    for (const char c : cp932) {
        const int result = SendChar(static_cast<std::uint8_t>(c));
        if (result < 0) return -1;
        units += result;
    }
    return units;
}

} // namespace tavy
