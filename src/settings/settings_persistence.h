#pragma once
// Loading and saving the environment settings (section ENV of the per-user key) and the extension
// settings (section EXT, loaded after them). Loading assigns
// each value to its control in a fixed order, so the reactions of the controls take part in the
// outcome; the corrections that follow depend on the devices found at start-up.

namespace tavy {

class MessageSink;
class RegIniFile;
class SettingsModel;

// Reads every environment setting in loading order, then corrects the tone output and the
// joystick for the devices found, gives a stored data folder its trailing "/" and makes the stored
// "DATA/" the program's data folder.
void LoadSettings(SettingsModel& model, const RegIniFile& store);

// The environment dialog's creation after the survey: LoadSettings, then BEEP without a usable
// speaker falls back to MIDI.
void loadAtStart(SettingsModel& model, const RegIniFile& store);

// Writes all forty settings (a list with no entry chosen as -1), then the extension settings, and
// puts them on disk at once. A
// failure is shown through `sink` with the platform's error; the values in force do not change.
bool SaveSettings(const SettingsModel& model, RegIniFile& store, MessageSink& sink);

// The erase command: unticks `KeepMod` in the running program (so closing does not store the
// practice modes again), then deletes every stored section. The other values in force stay. A
// failure is shown through `sink` with the platform's error.
bool eraseSettings(SettingsModel& model, RegIniFile& store, MessageSink& sink);

} // namespace tavy
