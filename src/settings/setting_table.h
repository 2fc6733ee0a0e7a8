#pragma once
// The one table of every setting: the forty environment settings (stored in section ENV), the
// main-window controls a practice reads and the extension settings (section EXT). Each row gives
// the value name, the kind of control that holds it, its range or entries and its default.
// Nothing else in the program repeats a default.

#include "settings/setting_id.h"

#include <optional>
#include <span>
#include <string_view>

namespace tavy {

enum class SettingKind {
    IndexList,  // a list; -1 = no entry chosen; a stored index past its end chooses nothing
    RadioGroup, // -1 = none; a stored index past its end chooses the last entry
    Counter,    // a number field with up-down arrows; stored values go to the nearest bound
    Slider,     // a track bar; stored values go to the nearest bound
    Number,     // a plain number with no control range (the font size); stored values are kept
    Bool,       // a check box; stored as an integer, non-zero = ticked
    Text,       // UTF-8 text
};

// Defaults that only the start-up survey knows.
enum class DynamicDefault {
    None,
    DefSndSel,
    DefMidiDev,
    DefBeepMod,
    ExeDirRelative, // the program's data folder followed by the row's text
};

// Where a list's entries come from when they are not fixed.
enum class EntrySource { Fixed, WaveDevices, MidiDevices, Joysticks, SerialPorts };

struct SettingSpec {
    SettingId id;
    std::string_view name; // the stored value name and the name `--set` takes
    SettingKind kind;
    int min_value;
    int max_value; // counters, sliders and numbers; lists and groups use their entries
    int default_value;
    std::string_view default_text;
    DynamicDefault dynamic_default;
    EntrySource entry_source;
    std::span<const std::string_view> entries; // captions of fixed lists and radio groups
    // Counters only: the value moves in steps of `step` from `min_value`, and with `zero_is_off`
    // 0 stands for "off" below the range.
    int step = 1;
    bool zero_is_off = false;
};

const SettingSpec& settingSpec(SettingId id);
std::optional<SettingId> findSetting(std::string_view name);

constexpr bool isEnvSetting(SettingId id) {
    return static_cast<int>(id) < kEnvSettingCount;
}

constexpr bool isExtensionSetting(SettingId id) {
    return static_cast<int>(id) >= kFirstExtensionSetting;
}

// The section the extension settings are stored in.
constexpr std::string_view kExtensionSection = "EXT";

} // namespace tavy
