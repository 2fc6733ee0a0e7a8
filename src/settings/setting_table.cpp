#include "settings/setting_table.h"

#include <array>
#include <cassert>

namespace tavy {
namespace {

using E = std::string_view;
using S = SettingId;

constexpr std::array kSndSelEntries{E{"なし"}, E{"BEEP"}, E{"MIDI"}, E{"WAVE"}};
constexpr std::array kDSndWaveEntries{E{"ＳＩＮ波"}, E{"矩形波"}};
constexpr std::array kSendAutoCREntries{E{"なし"}, E{"あり（短）"}, E{"あり（中）"},
                                        E{"あり（長）"}};
constexpr std::array kBeepModEntries{E{"(OFF)"}, E{"DOS/V"}, E{"PC-98"}};
constexpr std::array kKIModeEntries{E{"ｷｰﾎﾞｰﾄﾞのみ"}, E{"RS-232C"}, E{"ｼﾞｮｲｽﾃｨｯｸ"}};
constexpr std::array kDKModeEntries{E{"縦振キー"}, E{"エレキー"}};
constexpr std::array kDispModEntries{E{"大文字"}, E{"小文字"}, E{"符号（・－）"}, E{"未表示"}};
constexpr std::array kRndSeparatorEntries{E{"なし"}, E{"' '：空白（欧文の設定）"},
                                          E{"'?'：問符(60字毎)＋改行"}};
constexpr std::array kSModeEntries{E{"受信"}, E{"送信"}};
constexpr std::array kRModeEntries{
    E{"耳慣らし"},         E{"乱数暗文"},       E{"キーボード入力"}, E{"テキストファイル"},
    E{"ファイルランダム"}, E{"ワードランダム"}, E{"文字ランダム"},   E{"行ランダム"}};
constexpr std::array kJModeEntries{E{"欧文"}, E{"和文"}};
constexpr std::array kSpacingModeEntries{E{"ファーンズワース（字間と語間）"},
                                         E{"ワーズワース（語間のみ）"}};
constexpr std::array kNoiseModeEntries{E{"なし"}, E{"白色雑音"}, E{"帯域雑音（500Hz）"}};
constexpr std::array kLessonOrderEntries{E{"コッホ順（欧文・和文）"}, E{"自分で決めた順"}};
constexpr std::array kSendDecoderEntries{E{"内蔵"}, E{"手に合わせる（適応）"}};

constexpr SettingSpec group(S id, E name, std::span<const E> entries, int def,
                            DynamicDefault dyn = DynamicDefault::None) {
    return {id, name, SettingKind::RadioGroup, 0, 0, def, {}, dyn, EntrySource::Fixed, entries};
}
constexpr SettingSpec list(S id, E name, std::span<const E> entries, int def) {
    return {id,
            name,
            SettingKind::IndexList,
            0,
            0,
            def,
            {},
            DynamicDefault::None,
            EntrySource::Fixed,
            entries};
}
constexpr SettingSpec deviceList(S id, E name, EntrySource source, int def,
                                 DynamicDefault dyn = DynamicDefault::None) {
    return {id, name, SettingKind::IndexList, 0, 0, def, {}, dyn, source, {}};
}
constexpr SettingSpec ranged(S id, E name, SettingKind kind, int min, int max, int def) {
    return {id, name, kind, min, max, def, {}, DynamicDefault::None, EntrySource::Fixed, {}};
}
constexpr SettingSpec counter(S id, E name, int min, int max, int def) {
    return ranged(id, name, SettingKind::Counter, min, max, def);
}
constexpr SettingSpec slider(S id, E name, int min, int max, int def) {
    return ranged(id, name, SettingKind::Slider, min, max, def);
}
constexpr SettingSpec flag(S id, E name, bool def) {
    return ranged(id, name, SettingKind::Bool, 0, 1, def ? 1 : 0);
}
// A counter whose 0 means "off" and whose other values lie in [min, max] in steps of `step`.
constexpr SettingSpec optional(S id, E name, int min, int max, int step) {
    return {id,
            name,
            SettingKind::Counter,
            min,
            max,
            0,
            {},
            DynamicDefault::None,
            EntrySource::Fixed,
            {},
            step,
            true};
}
constexpr SettingSpec text(S id, E name, E def, DynamicDefault dyn = DynamicDefault::None) {
    return {id, name, SettingKind::Text, 0, 0, 0, def, dyn, EntrySource::Fixed, {}};
}

// Rows in the order of SettingId.
constexpr std::array<SettingSpec, kSettingCount> kTable{{
    group(S::SndSel, "SndSel", kSndSelEntries, 2, DynamicDefault::DefSndSel),
    deviceList(S::DSndDev, "DSndDev", EntrySource::WaveDevices, 0),
    group(S::DSndWave, "DSndWave", kDSndWaveEntries, 0),
    deviceList(S::MidiDev, "MidiDev", EntrySource::MidiDevices, 0, DynamicDefault::DefMidiDev),
    deviceList(S::JoyDev, "JoyDev", EntrySource::Joysticks, 0),
    deviceList(S::RSDev, "RSDev", EntrySource::SerialPorts, 0),
    list(S::SendAutoCR, "SendAutoCR", kSendAutoCREntries, 1),
    group(S::BeepMod, "BeepMod", kBeepModEntries, 0, DynamicDefault::DefBeepMod),
    group(S::KIMode, "KIMode", kKIModeEntries, 0),
    group(S::DKMode, "DKMode", kDKModeEntries, 0),
    group(S::DispMod, "DispMod", kDispModEntries, 0),
    counter(S::ToneSpd, "ToneSpd", 5, 500, 50),
    counter(S::ToneNo, "ToneNo", 1, 128, 81), // Lead 1 (square)
    counter(S::RndTime, "RndTime", 1, 60, 2),
    counter(S::CrTime, "CrTime", 1, 10, 1),
    counter(S::RndCount, "RndCount", 0, 999, 5),
    counter(S::RndCntMin, "RndCntMin", 0, 999, 2),
    flag(S::RndRandom, "RndRandom", false),
    list(S::RndSeparator, "RndSeparator", kRndSeparatorEntries, 0),
    slider(S::ToneKey, "ToneKey", 15, 127, 81), // 880 Hz
    slider(S::ToneVol, "ToneVol", 0, 127, 100),
    slider(S::ToneEco, "ToneEco", 0, 127, 0),
    flag(S::CM_Mode, "CM_Mode", true),
    flag(S::KeepMod, "KeepMod", false),
    flag(S::KeepWindow, "KeepWindow", false),
    text(S::DataDir, "DataDir", "DATA/", DynamicDefault::ExeDirRelative),
    text(S::FonName, "FonName", "ＭＳ ゴシック"),
    // Points; 11 points is a 15-pixel font at 96 dots per inch. The range bounds only `--set`.
    ranged(S::FonSize, "FonSize", SettingKind::Number, 1, 999, 11),
    flag(S::FonBold, "FonBold", false),
    flag(S::FonItalic, "FonItalic", false),
    text(S::KbdMem1, "KbdMem1", "HR HR [BT] "),
    text(S::KbdMem2, "KbdMem2", "[AR]#"),
    text(S::KbdMem3, "KbdMem3", "HR HR [ﾎﾚ] "),
    text(S::KbdMem4, "KbdMem4", "[ﾗﾀ]#"),
    text(S::KbdMem5, "KbdMem5", "CQ CQ CQ "),
    text(S::KbdMem6, "KbdMem6", "DE ?????? "),
    text(S::KbdMem7, "KbdMem7", ""),
    text(S::KbdMem8, "KbdMem8", ""),
    text(S::KbdMem9, "KbdMem9", ""),
    text(S::KbdMem10, "KbdMem10", ""),
    // Main-window controls with the values they start with.
    counter(S::ToneSpdExe, "ToneSpdExe", 5, 500, 50),
    group(S::SMode, "SMode", kSModeEntries, 0),
    group(S::RMode, "RMode", kRModeEntries, 1),
    flag(S::LMode, "LMode", false),
    flag(S::NMode, "NMode", false),
    flag(S::XMode, "XMode", false),
    flag(S::YMode, "YMode", false),
    group(S::JMode, "JMode", kJModeEntries, 0),
    flag(S::AMode, "AMode", true),
    text(S::DataFile, "DataFile", ""),
    // Extension settings, off at their defaults.
    // Rise and fall of the WAVE tone in tenths of a ms: 1-10 ms in 0.5 ms steps.
    optional(S::ToneEdge, "ToneEdge", 10, 100, 5),
    // The effective speed of stretched spacing, in characters per minute.
    optional(S::EffSpd, "EffSpd", 5, 500, 1),
    group(S::SpacingMode, "SpacingMode", kSpacingModeEntries, 0),
    // Band conditions of receive practice: noise at a signal-to-noise ratio in dB, fading (QSB)
    // down to a depth in dB over a period in seconds.
    group(S::NoiseMode, "NoiseMode", kNoiseModeEntries, 0),
    counter(S::NoiseSnr, "NoiseSnr", -10, 40, 10),
    optional(S::QsbDepth, "QsbDepth", 1, 30, 1),
    counter(S::QsbPeriod, "QsbPeriod", 2, 60, 10),
    // Band conditions: a second station (QRM) sending calls at its level below the signal in dB,
    // its pitch's offset from the tone in Hz and its speed in characters per minute; the pitch
    // drifting by up to DriftHz over about DriftPeriod seconds.
    optional(S::QrmLevel, "QrmLevel", 1, 40, 1),
    counter(S::QrmOffset, "QrmOffset", -1000, 1000, 300),
    counter(S::QrmSpeed, "QrmSpeed", 5, 500, 100),
    optional(S::DriftHz, "DriftHz", 1, 100, 1),
    counter(S::DriftPeriod, "DriftPeriod", 5, 600, 60),
    // Copy check: a box beside the memo for what the user copied, scored at the end and kept in
    // the history. Lessons: random groups from the first Lesson + 1 characters of an order (the
    // longest, Wabun's, has 48 lessons), the custom one being LessonChars.
    flag(S::CopyBox, "CopyBox", false),
    optional(S::Lesson, "Lesson", 1, 48, 1),
    group(S::LessonOrder, "LessonOrder", kLessonOrderEntries, 0),
    text(S::LessonChars, "LessonChars", ""),
    // The decoder of send practice with a straight key.
    group(S::SendDecoder, "SendDecoder", kSendDecoderEntries, 0),
    // Instant side tone: the straight key's side tone switches at each key edge as it happens,
    // not at the decoder's next 10 ms tick.
    flag(S::InstantSideTone, "InstantSideTone", false),
}};

constexpr bool rowsInIdOrder() {
    for (int i = 0; i < kSettingCount; ++i) {
        if (static_cast<int>(kTable[i].id) != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder(), "the table's rows follow SettingId");

} // namespace

const SettingSpec& settingSpec(SettingId id) {
    const int index = static_cast<int>(id);
    assert(index >= 0 && index < kSettingCount);
    return kTable[index];
}

std::optional<SettingId> findSetting(std::string_view name) {
    for (const SettingSpec& spec : kTable) {
        if (spec.name == name) return spec.id;
    }
    return std::nullopt;
}

} // namespace tavy
