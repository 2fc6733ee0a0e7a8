#pragma once
// What a host shows of a practice: the main window's memo, status bar and message boxes in the
// program, the memo file and standard error in tavy-cli. The practice channel calls it on the
// main thread, in the order the practice produced its posts and calls.

#include "training/adaptive_decoder.h"
#include "training/sending_timing_summary.h"

#include <cstdint>
#include <string_view>

namespace tavy {

class PracticeView {
public:
    virtual ~PracticeView() = default;

    // One WM_SHOWCHAR post (wParam `w`), in the display mode in force now.
    virtual void WMShowChar(std::uint32_t w) = 0;
    // A line of the practice thread, on a line of its own in the memo (UTF-8).
    virtual void addMemoLine(std::string_view text) = 0;
    // A status-bar panel set by the practice (0 title, 4 alphabet).
    virtual void setStatusPanel(int panel, std::string_view text) = 0;
    // A message box; returns when the user has closed it. `caption` is "Error" for the sound
    // outputs, empty for the program's own messages.
    virtual void showMessage(std::string_view text, std::string_view caption) = 0;
    // Send practice with the adaptive decoder: an element it measured, and the summary of the
    // practice's sending at its end.
    virtual void elementMeasured(const MeasuredElement& /*element*/) {}
    virtual void sendingTimed(const SendingTimingSummary& /*summary*/) {}
};

} // namespace tavy
