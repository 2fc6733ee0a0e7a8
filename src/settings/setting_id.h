#pragma once
// Every value the practice reads: the forty environment settings (section ENV, in the order of the
// settings table), the main-window controls whose values a practice takes when it starts, and the
// extension settings (section EXT).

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
    // Extension settings (section EXT): features beyond the original program, each off at its
    // default. Later extensions append their rows here.
    ToneEdge,
    EffSpd,
    SpacingMode,
    NoiseMode,
    NoiseSnr,
    QsbDepth,
    QsbPeriod,
    // Band conditions: a second station (QRM) and a drifting pitch.
    QrmLevel,
    QrmOffset,
    QrmSpeed,
    DriftHz,
    DriftPeriod,
    // Copy check and lessons: the copy box beside the memo, and the Koch lesson of random groups.
    CopyBox,
    Lesson,
    LessonOrder,
    LessonChars,
    // The decoder of send practice with a straight key: 0 the built-in one, 1 the adaptive one
    // (with the timing strip).
    SendDecoder,
    // Instant side tone: the straight key's side tone follows the key's edges as they happen.
    InstantSideTone,
    Count
};

constexpr int kEnvSettingCount = static_cast<int>(SettingId::ToneSpdExe); // 40
constexpr int kFirstExtensionSetting = static_cast<int>(SettingId::ToneEdge);
constexpr int kSettingCount = static_cast<int>(SettingId::Count);

} // namespace tavy
