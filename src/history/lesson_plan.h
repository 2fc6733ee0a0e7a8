#pragma once
// Koch lessons: the characters are learnt at full speed, two at first, one more each time the
// user copies the lesson's characters at 90 % or better. Lesson n practises the first n + 1
// characters of an order: the widely used Latin order, a Wabun order of our own, or the user's.
//
// The Wabun order. Koch orders for Latin follow no alphabet but how often and how distinctly the
// characters sound; we built ours the same way from the kana of ordinary Japanese text. Counting
// the kana of written Japanese (voiced kana counted as their plain kana plus the dakuten mark,
// small kana as their full-size ones) gives, most frequent first, roughly
//   イ ウ ン シ ノ カ (゛) タ ト テ ナ ニ ル ス ク ハ コ キ マ ラ ツ レ モ リ オ ア サ ケ ヨ セ ソ
//   チ エ メ ミ ロ ワ ヒ ヤ ホ ネ フ ム ヘ ヲ ユ ヌ (゜) (ー)
// and that is the order, with two changes: ン comes second, so the first pair differ at once in
// length and rhythm (イ ・－ against ン ・－・－・, where イ and ウ ・・－ differ by one dot), and
// the dakuten mark follows the first eight kana, which is when voiced kana start to be needed. ヰ
// and ヱ, no longer used in modern text, are left to a custom order.

#include <QStringList>

namespace tavy {

// The Latin Koch order as LCWO and most trainers teach it, less its "=": that is the prosign BT,
// which is no single character of the code table here (40 characters).
const QStringList& kochLatinOrder();
// Our Wabun order (49 characters), in half-width kana as the code tables hold them.
const QStringList& kochWabunOrder();

// The accuracy at which the next lesson is offered.
inline constexpr double kNextLessonPercent = 90.0;

// The characters of lesson `lesson` (1 = the first two) of `order`: the first lesson + 1, or the
// whole order from the last lesson on. Empty for a lesson below 1.
QStringList lessonCharacters(const QStringList& order, int lesson);

// The number of lessons of `order`: the last one practises every character.
int lessonCount(const QStringList& order);

// The lesson to practise after one copied at `accuracy_percent`: the next at 90 % or better, unless
// this was the last, else the same.
int lessonAfter(const QStringList& order, int lesson, double accuracy_percent);

} // namespace tavy
