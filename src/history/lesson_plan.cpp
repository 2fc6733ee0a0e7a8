/*
 * Holds the two built-in character orders and the arithmetic that turns an order and a lesson
 * number into characters. The orders are split once, on first use, and handed out by reference
 * from then on; the other functions keep no state.
 */
#include "history/lesson_plan.h"

#include <algorithm>

namespace tavy {
namespace {

QStringList characters(const QString& text) {
    QStringList list;
    for (QChar c : text)
        list << QString(c);
    return list;
}

} // namespace

const QStringList& kochLatinOrder() {
    static const QStringList order =
        characters(QStringLiteral("KMURESNAPTLWI.JZFOY,VG5/Q92H38B?47C1D60X"));
    return order;
}

const QStringList& kochWabunOrder() {
    static const QStringList order =
        characters(QStringLiteral("ｲﾝｳｼﾉｶﾀﾄﾞﾃﾅﾆﾙｽｸﾊｺｷﾏﾗﾂﾚﾓﾘｵｱｻｹﾖｾｿﾁｴﾒﾐﾛﾜﾋﾔﾎﾈﾌﾑﾍｦﾕﾇﾟｰ"));
    return order;
}

QStringList lessonCharacters(const QStringList& order, int lesson) {
    if (lesson < 1) return {};
    return order.mid(0, std::min<qsizetype>(lesson + 1, order.size()));
}

// Lesson 1 takes two characters, so 40 characters make 39 lessons; an empty order still counts
// one.
int lessonCount(const QStringList& order) {
    return std::max(1, static_cast<int>(order.size()) - 1);
}

int lessonAfter(const QStringList& order, int lesson, double accuracy_percent) {
    if (accuracy_percent >= kNextLessonPercent && lesson < lessonCount(order)) return lesson + 1;
    return lesson;
}

} // namespace tavy
