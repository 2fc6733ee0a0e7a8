#pragma once
// Every value the practice reads: the forty environment settings (section ENV, in the order of the
// settings table) and the main-window controls whose values a practice takes when it starts.

namespace tavy {

enum class SettingId : int {
    // Environment settings, in table order.
    SndSel,
    DSndDev,
    DSndWave,
    MidiDev,
    JoyDev,
    RSDev,
    SendAutoCR,
    BeepMod,
    KIMode,
    DKMode,
    DispMod,
    ToneSpd,
    ToneNo,
    RndTime,
    CrTime,
    RndCount,
    RndCntMin,
    RndRandom,
    RndSeparator,
    ToneKey,
    ToneVol,
    ToneEco,
    CM_Mode,
    KeepMod,
    KeepWindow,
    DataDir,
    FonName,
    FonSize,
    FonBold,
    FonItalic,
    KbdMem1,
    KbdMem2,
    KbdMem3,
    KbdMem4,
    KbdMem5,
    KbdMem6,
    KbdMem7,
    KbdMem8,
    KbdMem9,
    KbdMem10,
    // Main-window controls.
    ToneSpdExe,
    SMode,
    RMode,
    LMode,
    NMode,
    XMode,
    YMode,
    JMode,
    AMode,
    DataFile,
    Count
};

constexpr int kEnvSettingCount = static_cast<int>(SettingId::ToneSpdExe); // 40
constexpr int kSettingCount = static_cast<int>(SettingId::Count);

} // namespace tavy
