#include "settings/main_window_settings.h"

#include "settings/reg_ini_file.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"

#include <string_view>

namespace tavy {
namespace {

using S = SettingId;

constexpr std::string_view kSetup = "SETUP";
constexpr std::string_view kRevision = "Revision";
constexpr std::string_view kMode = "MODE";
constexpr std::string_view kWindow = "Window";

// The speed control is stored under the environment's value name.
constexpr std::string_view kSpeedName = "ToneSpd";

// Loading order: an index that changes may change what the later controls allow.
constexpr S kIndices[] = {S::SMode, S::RMode, S::JMode};
constexpr S kFlags[] = {S::AMode, S::NMode, S::XMode, S::YMode, S::LMode};

// Defaults when read: the groups start at their first item and only `AMode` is ticked, which
// differs from the controls' initial states (`RMode` starts at 1 there).
constexpr bool flagDefault(S id) {
    return id == S::AMode;
}

} // namespace

bool checkNewRevision(RegIniFile& store, std::string_view running_mark) {
    if (store.ReadString(kSetup, kRevision, "") == running_mark) return false;
    store.WriteString(kSetup, kRevision, running_mark);
    store.flush();
    return true;
}

void loadMode(SettingsModel& model, const RegIniFile& store) {
    model.setValue(S::ToneSpdExe, store.ReadInteger(kMode, kSpeedName, model.value(S::ToneSpd)));
    for (S id : kIndices)
        model.setValue(id, store.ReadInteger(kMode, settingSpec(id).name, 0));
    for (S id : kFlags)
        model.setValue(id, store.ReadBool(kMode, settingSpec(id).name, flagDefault(id)) ? 1 : 0);
    model.setText(S::DataFile, store.ReadString(kMode, settingSpec(S::DataFile).name, ""));
}

void writeMode(const SettingsModel& model, RegIniFile& store) {
    store.WriteInteger(kMode, kSpeedName, model.value(S::ToneSpdExe));
    for (S id : kIndices)
        store.WriteInteger(kMode, settingSpec(id).name, model.value(id));
    for (S id : kFlags)
        store.WriteBool(kMode, settingSpec(id).name, model.value(id) != 0);
    store.WriteString(kMode, settingSpec(S::DataFile).name, model.text(S::DataFile));
}

WindowPlacement readWindow(const RegIniFile& store, const WindowPlacement& present) {
    return {store.ReadInteger(kWindow, "Left", present.Left),
            store.ReadInteger(kWindow, "Top", present.Top),
            store.ReadInteger(kWindow, "Width", present.Width),
            store.ReadInteger(kWindow, "Height", present.Height)};
}

void writeWindow(RegIniFile& store, const WindowPlacement& placement, bool with_position) {
    if (with_position) {
        store.WriteInteger(kWindow, "Left", placement.Left);
        store.WriteInteger(kWindow, "Top", placement.Top);
    }
    store.WriteInteger(kWindow, "Width", placement.Width);
    store.WriteInteger(kWindow, "Height", placement.Height);
}

} // namespace tavy
