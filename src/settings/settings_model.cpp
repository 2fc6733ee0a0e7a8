/*
 * Holds the live settings and applies the dialog's rules to changes. Numbers and texts live in two
 * arrays indexed by setting id, filled with defaults by the constructor. After that a numeric
 * change goes through setValue, which fits the request to the setting's kind, stores it under the
 * mutex, then runs the reaction, and a reaction may call setValue again for another setting.
 * Arguments from the command line are checked more strictly before they take the same path.
 * Snapshots are separate copies that RestoreSettings feeds back through the setters and
 * SettingsChanged compares with, so dialogShown has to take one first.
 */
#include "settings/settings_model.h"

#include "engine/message_sink.h"
#include "settings/reg_ini_file.h"
#include "settings/setting_table.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <system_error>

namespace tavy {
namespace {

using S = SettingId;

// The BEEP output drives the PC speaker through the kernel's speaker device, which this user may
// not be allowed to use.
constexpr std::string_view kSpeakerNeeded =
    "LinuxでBEEP音を使うにはPCスピーカー（pcspkr）を操作する権限が必要です。";
constexpr std::string_view kWrongMachine = "不正な機種を選択すると暴走します";
constexpr std::string_view kInvalidFolder = " \nは不正です";

// The order matters because restoring runs reactions. SndSel comes before BeepMod, since choosing
// BEEP without a usable speaker zeroes BeepMod and the snapshot's value must be put back after
// that. RndCount comes before RndCntMin: going from 5 and 2 back to 10 and 8, a minimum restored
// first would be refused because 8 exceeds 5.
constexpr S kRestoreOrder[] = {
    S::SndSel,       S::DSndDev,    S::DSndWave, S::MidiDev,   S::JoyDev,    S::RSDev,
    S::SendAutoCR,   S::BeepMod,    S::KIMode,   S::DKMode,    S::DispMod,   S::ToneSpd,
    S::ToneNo,       S::RndTime,    S::CrTime,   S::RndCount,  S::RndCntMin, S::RndRandom,
    S::RndSeparator, S::ToneKey,    S::ToneVol,  S::ToneEco,   S::DataDir,   S::CM_Mode,
    S::KeepMod,      S::KeepWindow, S::FonBold,  S::FonItalic, S::FonName,   S::FonSize};

// Comparing has no side effects, so this order decides only which difference is found first, not
// the result.
constexpr S kCompareOrder[] = {
    S::SndSel,       S::DSndDev, S::DSndWave, S::MidiDev,   S::JoyDev,    S::RSDev,
    S::SendAutoCR,   S::BeepMod, S::KIMode,   S::DKMode,    S::DispMod,   S::ToneSpd,
    S::ToneNo,       S::RndTime, S::CrTime,   S::RndCount,  S::RndCntMin, S::RndRandom,
    S::RndSeparator, S::ToneKey, S::ToneVol,  S::ToneEco,   S::CM_Mode,   S::KeepMod,
    S::KeepWindow,   S::DataDir, S::FonBold,  S::FonItalic, S::FonName,   S::FonSize};

// Every environment setting before the keyboard memories is snapshotted.
static_assert(std::size(kRestoreOrder) == static_cast<std::size_t>(S::KbdMem1));
// Only the lengths are compared, so a setting added before KbdMem1 has to be entered in both lists
// by hand.
static_assert(std::size(kCompareOrder) == static_cast<std::size_t>(S::KbdMem1));

constexpr std::size_t at(SettingId id) {
    return static_cast<std::size_t>(id);
}

// Decides which of the two arrays holds a setting; the slot in the other array stays unused.
bool isText(SettingId id) {
    return settingSpec(id).kind == SettingKind::Text;
}

} // namespace

// Applying it twice changes nothing more: "DATA" becomes "DATA/", and "DATA/" stays as it is.
std::string withTrailingSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

SettingsModel::SettingsModel(StartupSurvey survey, MessageSink& sink)
    : m_survey(std::move(survey)), m_sink(sink) {
    // Defaults go straight into the arrays, without reactions or messages. The survey member is
    // already initialised here, which defaultValue and defaultText rely on.
    for (int i = 0; i < kSettingCount; ++i) {
        const auto id = static_cast<SettingId>(i);
        if (isText(id)) {
            m_texts[at(id)] = defaultText(id);
        } else {
            m_values[at(id)] = defaultValue(id);
        }
    }
}

int SettingsModel::defaultValue(SettingId id) const {
    const SettingSpec& spec = settingSpec(id);
    switch (spec.dynamic_default) {
    case DynamicDefault::DefSndSel: return m_survey.DefSndSel;
    case DynamicDefault::DefMidiDev: return m_survey.DefMidiDev;
    case DynamicDefault::DefBeepMod: return m_survey.DefBeepMod;
    case DynamicDefault::None:
    // This kind of default applies to texts, so a number falls through to the table's own value.
    case DynamicDefault::ExeDirRelative: break;
    }
    return spec.default_value;
}

std::string SettingsModel::defaultText(SettingId id) const {
    const SettingSpec& spec = settingSpec(id);
    if (spec.dynamic_default == DynamicDefault::ExeDirRelative) {
        // The two parts are joined as they are, so ExeDir has to end in its own separator.
        return m_survey.ExeDir + std::string(spec.default_text);
    }
    return std::string(spec.default_text);
}

int SettingsModel::entryCount(SettingId id) const {
    return static_cast<int>(entries(id).size());
}

std::vector<std::string> SettingsModel::entries(SettingId id) const {
    const SettingSpec& spec = settingSpec(id);
    switch (spec.entry_source) {
    case EntrySource::WaveDevices: return m_survey.dsnd_entries;
    case EntrySource::MidiDevices: return m_survey.midi_entries;
    case EntrySource::Joysticks: return m_survey.joy_entries;
    case EntrySource::SerialPorts: {
        std::vector<std::string> names;
        for (const SerialPortFinding& port : m_survey.serial_ports)
            names.push_back(port.name);
        return names;
    }
    case EntrySource::Fixed: break;
    }
    // Settings without entries, such as counters, give an empty list here and so an entry count of
    // 0.
    return {spec.entries.begin(), spec.entries.end()};
}

int SettingsModel::value(SettingId id) const {
    assert(!isText(id));
    // The mutex is not recursive, so this must not be called by code that already holds it. Each
    // call locks on its own, so two reads in a row may see the state before and after a change.
    std::lock_guard lock(m_mutex);
    return m_values[at(id)];
}

std::string SettingsModel::text(SettingId id) const {
    assert(isText(id));
    std::lock_guard lock(m_mutex);
    return m_texts[at(id)];
}

// Turns a requested number into the one the control would hold, without storing it. The current
// value matters only for optional counters, where it tells a step down from a step up.
int SettingsModel::assignable(SettingId id, int value, int current) const {
    const SettingSpec& spec = settingSpec(id);
    switch (spec.kind) {
    case SettingKind::Counter: {
        // With a range from 10 in steps of 5, a request for 5 while at 10 gives 0, and a request
        // for 1 while at 0 gives 10.
        if (spec.zero_is_off && value < spec.min_value) {
            // Below the range lies "off": a step down from the range turns the feature off, a
            // step up from off turns it on at its lowest value.
            return value <= 0 || current >= spec.min_value ? 0 : spec.min_value;
        }
        const int bounded = std::clamp(value, spec.min_value, spec.max_value);
        // Adding half a step before the integer division rounds to the nearest step: from 10 in
        // steps of 5, 12 gives (2 + 2) / 5 = 0 steps and stays at 10, while 13 gives (3 + 2) / 5 =
        // 1 step and becomes 15. A step of 1 leaves the number alone.
        const int steps = (bounded - spec.min_value + spec.step / 2) / spec.step;
        // The upper bound is applied again in case rounding up passes a maximum that does not lie
        // on a step.
        return std::min(spec.min_value + steps * spec.step, spec.max_value);
    }
    case SettingKind::Slider: return std::clamp(value, spec.min_value, spec.max_value);
    case SettingKind::Bool: return value != 0 ? 1 : 0;
    case SettingKind::RadioGroup:
        if (value < 0) return -1;
        return std::min(value, entryCount(id) - 1);
    // Unlike a radio group, a list does not fall back to its last entry: index 7 of 4 entries
    // gives -1 here but 3 there. An empty device list gives -1 for any index.
    case SettingKind::IndexList: return value >= 0 && value < entryCount(id) ? value : -1;
    case SettingKind::Number:
    case SettingKind::Text: break;
    }
    return value;
}

void SettingsModel::setValue(SettingId id, int value) {
    assert(!isText(id));
    // Computed before the lock is taken, because value() locks the same mutex. The gap is harmless
    // as long as only the main thread makes changes. The class name is needed because the
    // parameter hides the method.
    const int next = assignable(id, value, SettingsModel::value(id));
    {
        std::lock_guard lock(m_mutex);
        int& current = m_values[at(id)];
        // An unchanged value runs no reaction, which also ends chains of reactions that arrive at
        // a value already set.
        if (next == current) return;
        // The smallest group may be lowered freely, but never raised above the group length.
        if (id == S::RndCntMin && next > current && next > m_values[at(S::RndCount)]) return;
        current = next;
    }
    // The lock is released by now, since a reaction may call setValue and would otherwise block on
    // the mutex. It receives the fitted value, not the requested one.
    react(id, next);
}

// Texts are stored as given and have no reactions; the trailing separator of DataDir is the
// caller's job.
void SettingsModel::setText(SettingId id, std::string text) {
    assert(isText(id));
    std::lock_guard lock(m_mutex);
    m_texts[at(id)] = std::move(text);
}

void SettingsModel::react(SettingId id, int value) {
    switch (id) {
    case S::SndSel:
        // SndSelClick: BEEP without a usable speaker turns the speaker variant off.
        if (value == 1 && !m_survey.BeepEnable) {
            // This runs the BeepMod reaction in turn, which stays silent for 0, so only the
            // speaker message appears.
            setValue(S::BeepMod, 0);
            showMessage(kSpeakerNeeded);
        }
        break;
    // With a surveyed default of 1, choosing 2 warns while 0 and 1 do not; with a default of 0
    // nothing warns.
    case S::BeepMod:
        // BeepModClick: the choice stays; the warning is all.
        if (m_survey.DefBeepMod != 0 && value != 0 && value != m_survey.DefBeepMod) {
            showMessage(kWrongMachine);
        }
        break;
    case S::ToneNo:
        // The instrument field follows the counter only once the dialog has been shown.
        if (m_shown) ToneNoTxtChange();
        break;
    default: break;
    }
}

// Without any MIDI device the instrument can only be heard through the speaker. The dialog shows
// the instrument's name itself.
void SettingsModel::ToneNoTxtChange() {
    // If the speaker is unusable too, this goes on to the SndSel reaction, which zeroes BeepMod
    // and shows its message.
    if (m_survey.MidiCount == 0) setValue(S::SndSel, 1);
}

void SettingsModel::showMessage(std::string_view text) {
    m_sink.showMessage(text);
}

std::optional<std::string> SettingsModel::setFromArgument(std::string_view name,
                                                          std::string_view value) {
    const auto refuse = [&](const std::string& reason) {
        return std::string(name) + "=" + std::string(value) + ": " + reason;
    };
    const std::optional<SettingId> found = findSetting(name);
    if (!found) return refuse("設定名が不明です");
    const SettingId id = *found;
    const SettingSpec& spec = settingSpec(id);
    if (spec.kind == SettingKind::Text) {
        setText(id, std::string(value));
        // A missing folder is reported through the sink only; the argument still counts as
        // accepted.
        if (id == S::DataDir) DataDirExit();
        return std::nullopt;
    }
    const std::optional<int> number = parseDecimal(value);
    if (!number) return refuse("数値ではありません");
    int low = spec.min_value;
    int high = spec.max_value;
    // The table leaves the range of lists and groups at 0 to 0, so it comes from the entries. An
    // empty device list gives a high of -1 and refuses every number.
    if (spec.kind == SettingKind::IndexList || spec.kind == SettingKind::RadioGroup) {
        low = 0;
        high = entryCount(id) - 1;
    }
    if (spec.kind == SettingKind::Bool && *number != 0 && *number != 1) {
        return refuse("0か1を指定してください");
    }
    // Zero lies outside an optional counter's range and may miss its steps, so it skips both
    // checks.
    const bool off = spec.zero_is_off && *number == 0;
    if (!off && (*number < low || *number > high)) {
        return refuse("値が範囲外です（" + std::string(spec.zero_is_off ? "0、" : "") +
                      std::to_string(low) + "～" + std::to_string(high) + "）");
    }
    // From 10 in steps of 5, 12 leaves a remainder of 2 and is refused, where setValue would have
    // rounded it.
    if (!off && (*number - low) % spec.step != 0) {
        return refuse(std::to_string(spec.step) + "刻みで指定してください");
    }
    const int before = SettingsModel::value(id);
    setValue(id, *number);
    // setValue refuses a raised minimum silently, so reading the value back is how the refusal is
    // noticed.
    if (id == S::RndCntMin && SettingsModel::value(id) != *number) {
        return refuse("RndCount（" + std::to_string(SettingsModel::value(S::RndCount)) +
                      "）より大きくできません");
    }
    // Before the first showing the instrument field does not follow the counter; a change made
    // as in the dialog does.
    if (id == S::ToneNo && !m_shown && before != *number) ToneNoTxtChange();
    return std::nullopt;
}

void SettingsModel::dialogShown() {
    if (!m_shown) {
        m_shown = true;
        // The instrument field starts at 1 and takes the loaded number now.
        if (value(S::ToneNo) != 1) ToneNoTxtChange();
    }
    // Taken after the instrument reaction, so an output switched by that reaction does not count
    // as a change by the user.
    SnapSettings();
}

void SettingsModel::DataDirExit() {
    const std::string folder = withTrailingSeparator(text(S::DataDir));
    setText(S::DataDir, folder);
    // With an error code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) showMessage(folder + std::string(kInvalidFolder));
}

void SettingsModel::DirectoryListBox1Change(std::string folder) {
    setText(S::DataDir, withTrailingSeparator(std::move(folder)));
}

// The numbers are entry indices: SndSel 1 is BEEP, 2 MIDI and 3 WAVE; KIMode 1 is RS-232C and 2
// the joystick. The answer reflects the values at the time of the call, so it has to be asked
// again after a change.
bool SettingsModel::controlEnabled(SettingId id) const {
    switch (id) {
    case S::BeepMod: return value(S::SndSel) == 1 && m_survey.BeepEnable;
    case S::MidiDev:
    case S::ToneEco:
    case S::ToneNo: return value(S::SndSel) == 2;
    case S::DSndDev:
    case S::DSndWave: return value(S::SndSel) == 3;
    case S::RSDev: return value(S::KIMode) == 1;
    case S::JoyDev: return value(S::KIMode) == 2;
    case S::RndCntMin: return value(S::RndRandom) != 0;
    case S::SpacingMode: return value(S::EffSpd) != 0;
    case S::NoiseSnr: return value(S::NoiseMode) != 0;
    case S::QsbPeriod: return value(S::QsbDepth) != 0;
    case S::QrmOffset:
    case S::QrmSpeed: return value(S::QrmLevel) != 0;
    case S::DriftPeriod: return value(S::DriftHz) != 0;
    default: return true;
    }
}

void SettingsModel::SnapSettings() {
    const auto snap = [this](SettingId id) {
        if (isText(id)) {
            m_snapTexts[at(id)] = text(id);
        } else {
            m_snapValues[at(id)] = value(id);
        }
    };
    for (SettingId id : kRestoreOrder)
        snap(id);
    // Extension settings fill the ids up to the end, so a new one is covered here without a list
    // entry.
    for (int i = kFirstExtensionSetting; i < kSettingCount; ++i)
        snap(static_cast<SettingId>(i));
}

void SettingsModel::RestoreSettings() {
    const auto restore = [this](SettingId id) {
        if (isText(id)) {
            setText(id, m_snapTexts[at(id)]);
        } else {
            // Going through setValue means settings that did not change stay quiet, while the
            // others may show messages.
            setValue(id, m_snapValues[at(id)]);
        }
    };
    for (SettingId id : kRestoreOrder)
        restore(id);
    for (int i = kFirstExtensionSetting; i < kSettingCount; ++i)
        restore(static_cast<SettingId>(i));
}

// A value changed and then set back counts as unchanged, since only the current state is compared.
bool SettingsModel::SettingsChanged() const {
    const auto differs = [this](SettingId id) {
        return isText(id) ? text(id) != m_snapTexts[at(id)] : value(id) != m_snapValues[at(id)];
    };
    for (SettingId id : kCompareOrder)
        if (differs(id)) return true;
    for (int i = kFirstExtensionSetting; i < kSettingCount; ++i)
        if (differs(static_cast<SettingId>(i))) return true;
    return false;
}

} // namespace tavy
