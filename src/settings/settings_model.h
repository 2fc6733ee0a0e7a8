#pragma once
// The single live store of the environment settings and of the main-window controls a practice
// reads. It behaves as the environment dialog's controls do: a value is assigned as its control
// would take it, and a change runs the reactions the dialog attaches to that control, in order.
//
// Threads: the main thread makes every change (the dialog, loading, `--set`); any thread reads.
// Values and texts are guarded by one mutex, never held while a reaction or a message runs.

#include "settings/setting_id.h"
#include "settings/startup_survey.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavy {

// A folder path ends in the separator; an empty one becomes "/". Leaving the data-folder field
// and loading a stored data folder both apply it.
std::string withTrailingSeparator(std::string folder);

class MessageSink;

class SettingsModel {
public:
    // Every value starts at its default (the survey supplies the dynamic ones). `sink` shows the
    // reactions' messages and must outlive the model.
    SettingsModel(StartupSurvey survey, MessageSink& sink);
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

    // Fixed at construction; any thread.
    const StartupSurvey& survey() const { return m_survey; }
    int defaultValue(SettingId id) const;
    std::string defaultText(SettingId id) const;
    // Entries of a list or radio group, device lists included, as the control shows them (UTF-8).
    int entryCount(SettingId id) const;
    std::vector<std::string> entries(SettingId id) const;

    // Any thread. A list or group with no entry chosen reads -1; a Boolean 0 or 1.
    int value(SettingId id) const;
    std::string text(SettingId id) const; // UTF-8

    // Main thread. Assigns as the control would: counters and sliders take the nearest bound (and
    // a counter its nearest step; below an optional counter's range, off or its lowest value), a
    // radio group its last entry past the end and none (-1) below 0, a list none when out of
    // range; raising `RndCntMin` above `RndCount` is refused. A change runs its reactions.
    void setValue(SettingId id, int value);
    void setText(SettingId id, std::string text);

    // `--set NAME=VALUE`: an environment setting by its value name or a main-window control.
    // Numbers must be whole decimal numbers within the control's range, Booleans 0 or 1. A valid
    // value is set as a change in the dialog, reactions included. Returns a one-line message
    // ("NAME=VALUE: reason") when the argument is refused.
    std::optional<std::string> setFromArgument(std::string_view name, std::string_view value);

    // The dialog's own events.
    // Each showing: the first one lets the instrument field take `ToneNo` (its reaction runs
    // when the number is not 1), then the snapshot is taken.
    void dialogShown();
    // Focus leaving the `DataDir` field: a trailing "/" is added and a missing folder reported.
    void DataDirExit();
    // A folder chosen in the folder tree becomes `DataDir`, with a trailing "/", unchecked.
    void DirectoryListBox1Change(std::string folder);

    // Whether the dialog's control of a setting is enabled, following the chosen output
    // (`SndSel`), key input (`KIMode`) and random group length (`RndRandom`).
    bool controlEnabled(SettingId id) const;

    // The snapshot of every environment setting but the keyboard memories, and of every extension
    // setting, taken at each showing and after each save; restoring assigns it back (reactions
    // run); changed compares with it.
    void SnapSettings();
    void RestoreSettings();
    bool SettingsChanged() const;

private:
    int assignable(SettingId id, int value, int current) const;
    void react(SettingId id, int value);
    void ToneNoTxtChange();
    void showMessage(std::string_view text);

    const StartupSurvey m_survey;
    MessageSink& m_sink;
    bool m_shown = false; // main thread

    mutable std::mutex m_mutex;
    std::array<int, kSettingCount> m_values{};
    std::array<std::string, kSettingCount> m_texts;

    // Main thread only; by setting, the main-window controls unused.
    std::array<int, kSettingCount> m_snapValues{};
    std::array<std::string, kSettingCount> m_snapTexts;
};

} // namespace tavy
