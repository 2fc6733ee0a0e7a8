#pragma once
// Text from data files, settings and the system on its way to a terminal: a control character
// there could move the cursor, change the window title or the colours, or (in `settings` output)
// start a line that reads as another setting. Every control character is shown as an escape
// instead: "\n", "\r", "\t", "\x1B", and "\u009B" for the C1 controls of UTF-8.

#include <string>
#include <string_view>

namespace tavy {

// `text` with every control character escaped, line breaks included: one line.
std::string escapeControls(std::string_view text);

// Each line of `text` escaped and written on a line of its own, after `prefix`; the line breaks
// of `text` stay line breaks.
std::string escapeLines(std::string_view text, std::string_view prefix = {});

} // namespace tavy
