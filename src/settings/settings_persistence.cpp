/*
 * Moves settings between the model and the stored file, one section for the environment settings
 * and one for the extensions. Loading assigns each stored value through the model's setters, so
 * bounds and reactions apply, and then corrects choices that do not fit the surveyed devices and
 * resolves the data folder. loadAtStart adds a last fallback for an unusable speaker. Saving
 * writes the values into the store first and flushes once at the end, where a failure is reported.
 */
#include "settings/settings_persistence.h"

#include "engine/message_sink.h"
#include "settings/reg_ini_file.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"

namespace tavy {
namespace {

using S = SettingId;

constexpr std::string_view kSection = "ENV";
// The stored data folder that stands for the one beside the program.
constexpr std::string_view kRelativeDataDir = "DATA/";

// Assigning runs reactions, so SndSel precedes BeepMod, which it may zero, and RndCount precedes
// RndCntMin. With a stored count of 20 and minimum of 10, a minimum loaded first would be measured
// against the default count of 5 and refused.
constexpr S kLoadOrder[] = {
    S::SndSel,       S::DSndDev,   S::DSndWave, S::MidiDev,  S::JoyDev,    S::RSDev,
    S::SendAutoCR,   S::BeepMod,   S::KIMode,   S::DKMode,   S::DispMod,   S::ToneSpd,
    S::ToneNo,       S::RndTime,   S::CrTime,   S::RndCount, S::RndCntMin, S::RndRandom,
    S::RndSeparator, S::ToneKey,   S::ToneVol,  S::ToneEco,  S::FonSize,   S::FonName,
    S::FonBold,      S::FonItalic, S::DataDir,  S::CM_Mode,  S::KeepMod,   S::KeepWindow,
    S::KbdMem1,      S::KbdMem2,   S::KbdMem3,  S::KbdMem4,  S::KbdMem5,   S::KbdMem6,
    S::KbdMem7,      S::KbdMem8,   S::KbdMem9,  S::KbdMem10};

// Writing triggers no reactions, so this order only sets the sequence of the writes.
constexpr S kSaveOrder[] = {
    S::DataDir, S::FonName,  S::FonSize,  S::FonBold,   S::FonItalic, S::SndSel,
    S::DSndDev, S::DSndWave, S::MidiDev,  S::JoyDev,    S::RSDev,     S::SendAutoCR,
    S::BeepMod, S::KIMode,   S::DKMode,   S::DispMod,   S::ToneSpd,   S::ToneNo,
    S::RndTime, S::CrTime,   S::RndCount, S::RndCntMin, S::RndRandom, S::RndSeparator,
    S::ToneKey, S::ToneVol,  S::ToneEco,  S::CM_Mode,   S::KeepMod,   S::KeepWindow,
    S::KbdMem1, S::KbdMem2,  S::KbdMem3,  S::KbdMem4,   S::KbdMem5,   S::KbdMem6,
    S::KbdMem7, S::KbdMem8,  S::KbdMem9,  S::KbdMem10};

// Only the number of entries is checked; a new environment setting has to be added to both lists.
static_assert(std::size(kLoadOrder) == kEnvSettingCount);
static_assert(std::size(kSaveOrder) == kEnvSettingCount);

// Anything that is not an extension setting maps to ENV, main-window controls included, so callers
// pass only ids from the lists above or the extension range.
std::string_view sectionOf(SettingId id) {
    return isExtensionSetting(id) ? kExtensionSection : kSection;
}

// The default is handed to the store as the fallback for each read.
void loadOne(SettingsModel& model, const RegIniFile& store, SettingId id) {
    const SettingSpec& spec = settingSpec(id);
    const std::string_view section = sectionOf(id);
    switch (spec.kind) {
    case SettingKind::Text: {
        // The data folder is read with the relative default and resolved afterwards.
        const std::string fallback =
            id == S::DataDir ? std::string(kRelativeDataDir) : model.defaultText(id);
        model.setText(id, store.ReadString(section, spec.name, fallback));
        break;
    }
    case SettingKind::Bool:
        model.setValue(id, store.ReadBool(section, spec.name, model.defaultValue(id) != 0) ? 1 : 0);
        break;
    // The setter fits the stored number to its control: a ToneSpd of 900 becomes 500.
    default: model.setValue(id, store.ReadInteger(section, spec.name, model.defaultValue(id)));
    }
}

// Splits by kind just as loadOne does, so each value is written in the form it is read back in.
void saveOne(const SettingsModel& model, RegIniFile& store, SettingId id) {
    const SettingSpec& spec = settingSpec(id);
    const std::string_view section = sectionOf(id);
    switch (spec.kind) {
    case SettingKind::Text: store.WriteString(section, spec.name, model.text(id)); break;
    case SettingKind::Bool: store.WriteBool(section, spec.name, model.value(id) != 0); break;
    default: store.WriteInteger(section, spec.name, model.value(id));
    }
}

// A stored output whose devices are gone falls back to BEEP; an unreadable choice means none.
int correctedSndSel(int stored, const StartupSurvey& survey) {
    // The model has already fitted the stored index to -1 to 3, so the default case takes 0 and
    // -1.
    switch (stored) {
    case 1: return 1;
    case 2: return survey.MidiCount == 0 ? 1 : 2;
    case 3: return survey.DSndCount == 0 ? 1 : 3;
    default: return 0;
    }
}

} // namespace

void LoadSettings(SettingsModel& model, const RegIniFile& store) {
    for (SettingId id : kLoadOrder)
        loadOne(model, store, id);
    for (int i = kFirstExtensionSetting; i < kSettingCount; ++i)
        loadOne(model, store, static_cast<SettingId>(i));
    const StartupSurvey& survey = model.survey();
    // Runs after all values are loaded. A switch to BEEP here triggers the SndSel reaction, which
    // can zero the BeepMod just loaded.
    model.setValue(S::SndSel, correctedSndSel(model.value(S::SndSel), survey));
    // Without joysticks the list's only entry is the "no device" line.
    if (survey.JoyCount == 0) model.setValue(S::JoyDev, 0);
    // A folder stored without its separator would be glued to the file names.
    model.setText(S::DataDir, withTrailingSeparator(model.text(S::DataDir)));
    // Compared after the separator is added, so a stored "DATA" matches as well. From here on the
    // model holds the full path.
    if (model.text(S::DataDir) == kRelativeDataDir) {
        model.setText(S::DataDir, survey.ExeDir + std::string(kRelativeDataDir));
    }
}

void loadAtStart(SettingsModel& model, const RegIniFile& store) {
    LoadSettings(model, store);
    // Checked after LoadSettings, because its device fallback can itself end at BEEP.
    if (model.value(S::SndSel) == 1 && !model.survey().BeepEnable) {
        // BeepMod is loaded after SndSel, so it may hold a stored variant again despite the
        // earlier reaction.
        model.setValue(S::BeepMod, 0);
        model.setValue(S::SndSel, 2);
    }
}

// The model is read-only here, so taking a new snapshot after a successful save is up to the
// caller.
bool SaveSettings(const SettingsModel& model, RegIniFile& store, MessageSink& sink) {
    for (SettingId id : kSaveOrder)
        saveOne(model, store, id);
    for (int i = kFirstExtensionSetting; i < kSettingCount; ++i)
        saveOne(model, store, static_cast<SettingId>(i));
    // A returned string is the reason for the failure; no string means success.
    if (const std::optional<std::string> error = store.flush()) {
        sink.showMessage("設定を保存できませんでした。\n" + *error);
        return false;
    }
    return true;
}

bool eraseSettings(SettingsModel& model, RegIniFile& store, MessageSink& sink) {
    // KeepMod is cleared before erasing and stays 0 even if that fails; the other live values are
    // left as they are.
    model.setValue(S::KeepMod, 0);
    if (const std::optional<std::string> error = store.eraseAll()) {
        sink.showMessage("環境設定情報を削除できませんでした。\n" + *error);
        return false;
    }
    return true;
}

} // namespace tavy
