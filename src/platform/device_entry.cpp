/*
 * Writes a device's number and name as one list line and reads the number back from such a line;
 * text of another shape gives -1.
 */
#include "platform/device_entry.h"

#include <cstdio>

namespace tavy {

std::string deviceEntry(int number, std::string_view name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%2d:", number);
    std::string entry = prefix;
    entry += name;
    return entry;
}

int deviceNumberOfEntry(std::string_view entry) noexcept {
    std::size_t pos = entry.find_first_not_of(' ');
    if (pos == std::string_view::npos || pos > 1) return -1; // the number fills the 2nd place
    int number = 0;
    bool digits = false;
    for (; pos < entry.size() && entry[pos] >= '0' && entry[pos] <= '9'; ++pos) {
        // Tested before the multiplication, so number never passes 999,999 and cannot overflow.
        if (number > 99'999) return -1;
        number = number * 10 + (entry[pos] - '0');
        digits = true;
    }
    if (!digits || pos >= entry.size() || entry[pos] != ':') return -1;
    return number;
}

} // namespace tavy
