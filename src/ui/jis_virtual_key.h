#pragma once
// The Windows virtual-key code that a Japanese 106/109 keyboard sends at each key's position: the
// code the practice's key map expects. The position is the key's scan code (Qt's nativeScanCode:
// the evdev code + 8 on X11 and Wayland), not the symbol the layout gives it, so Shift+2 is the
// '2' key and the ¥ and ろ keys stay apart although both may type a backslash.
//
// With another layout (a US keyboard) the same positions give the same codes: the key right of
// '0' is the JIS '-' key, the key right of it the JIS '^' key, and so on.

#include <cstdint>

namespace tavy {

// The virtual key at X11/Wayland key code `native_scan_code`; 0 for a key without one.
int virtualKeyOfScanCode(std::uint32_t native_scan_code);

// A fallback where no scan code is known (Qt's offscreen platform): the virtual key of a Qt key
// code, for the keys whose meaning does not depend on the layout; 0 otherwise.
int virtualKeyOfQtKey(int qt_key);

} // namespace tavy
