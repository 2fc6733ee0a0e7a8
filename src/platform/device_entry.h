#pragma once
// The text of a device-list entry (the DSndDev, MidiDev and JoyDev lists): the device's number
// right-aligned in two places, a colon and its name, " 2:Gamepad". The lists are written with it
// and the joystick id is read back from the chosen entry, so both directions live here.

#include <string>
#include <string_view>

namespace tavy {

// " 2:name", "12:name", "123:name".
std::string deviceEntry(int number, std::string_view name);

// The number of an entry written by deviceEntry; -1 when the entry carries none, as the "no
// device" entry does.
int deviceNumberOfEntry(std::string_view entry) noexcept;

} // namespace tavy
