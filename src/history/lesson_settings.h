#pragma once
// The lesson the settings choose (Lesson, LessonOrder, LessonChars and the alphabet JMode) as the
// random groups draw it: its characters with their weights from the user's statistics. The main
// window and tavy-cli both hand it to the practice before it starts.
//
// Pure functions; any thread.

#include "history/history_statistics.h"
#include "practice/lesson_draw.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace tavy {

class SettingsModel;

// The order the settings choose: the user's LessonChars (each character once, white space
// skipped, typed as the copy box takes it: hiragana, katakana, full or half width), or the Koch
// order of the alphabet JMode holds.
QStringList lessonOrderOf(const SettingsModel& settings);

// The lesson's characters and weights; nullopt when lessons are off (Lesson 0) or the order has
// no character. Characters not in `statistics` weigh as never sent: with no statistics every
// character comes alike.
std::optional<LessonDraw> lessonDrawOf(const SettingsModel& settings,
                                       const std::vector<CharFigures>& statistics);

} // namespace tavy
