#pragma once
// The main window's own sections of the per-user key, beside the environment's ENV:
// - SETUP\Revision, the revision whose document the user has seen;
// - MODE, the practice modes, the speed and the data file, kept when `KeepMod` is ticked;
// - Window, the window's position and size, kept when `KeepWindow` is ticked.
// Values are read with the key's rules (a missing or unreadable value gives the default) and
// assigned as the controls take them: a stored speed of 1000 shows 500, a stored `RMode` of 12
// selects the last item, a negative index leaves the group without a selection.
//
// Main thread only, like every change of the model.

#include <string_view>

namespace tavy {

class RegIniFile;
class SettingsModel;

// Compares SETUP\Revision with the running revision mark ("Rev2.56 2006/02/19") and, when they
// differ, stores the mark and puts it on disk. True when the revision is new to this user (the
// document is then shown). A failed write is not reported: the document shows again next time.
bool checkNewRevision(RegIniFile& store, std::string_view running_mark);

// Reads section MODE into the main-window controls, in the order the controls are loaded:
// `ToneSpdExe`, `SMode`, `RMode`, `JMode`, `AMode`, `NMode`, `XMode`, `YMode`, `LMode`,
// `DataFile`. The speed's default is the environment's `ToneSpd`.
void loadMode(SettingsModel& model, const RegIniFile& store);

// Writes section MODE from the controls; it reaches the disk with the store's next flush().
void writeMode(const SettingsModel& model, RegIniFile& store);

struct WindowPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

// Section Window, each value defaulting to the window's present one.
WindowPlacement readWindow(const RegIniFile& store, const WindowPlacement& present);

// Writes section Window; without `with_position` (a window system where windows cannot place
// themselves) only Width and Height. It reaches the disk with the store's next flush().
void writeWindow(RegIniFile& store, const WindowPlacement& placement, bool with_position);

} // namespace tavy
