/*
 * Turns the settings into the lesson a practice draws from. lessonOrderOf picks the order;
 * lessonDrawOf cuts it to the current lesson and pairs each character's sending byte with a weight
 * from the statistics. A custom order passes through sendableCharacters in both, a built-in one
 * only in lessonDrawOf.
 */
#include "history/lesson_settings.h"

#include "history/lesson_plan.h"
#include "history/weak_character_picker.h"
#include "settings/settings_model.h"
#include "training/check_text.h"

#include <string>

namespace tavy {
namespace {

constexpr int kLessonOrderCustom = 1;

struct OrderCharacter {
    QString text;      // as the history keeps it
    std::uint8_t byte; // as the practice sends it
};

// The characters of `utf8` that the practice sends as one byte, each once, in order.
std::vector<OrderCharacter> sendableCharacters(const std::string& utf8) {
    std::vector<OrderCharacter> result;
    std::string seen;
    for (const CheckChar& c : splitCheckChars(utf8)) {
        if (isCheckSpace(c.key) || c.key > 0xFF) continue;
        const auto byte = static_cast<std::uint8_t>(c.key);
        // Duplicates are judged by the byte, so two spellings that send alike count once, and the
        // first one's text is kept.
        if (seen.find(static_cast<char>(byte)) != std::string::npos) continue;
        seen += static_cast<char>(byte);
        result.push_back({QString::fromStdString(checkCharText(c, utf8)), byte});
    }
    return result;
}

} // namespace

QStringList lessonOrderOf(const SettingsModel& settings) {
    if (settings.value(SettingId::LessonOrder) != kLessonOrderCustom)
        return (settings.value(SettingId::JMode) & 1) ? kochWabunOrder() : kochLatinOrder();
    QStringList order;
    for (const OrderCharacter& c : sendableCharacters(settings.text(SettingId::LessonChars)))
        order << c.text;
    return order;
}

std::optional<LessonDraw> lessonDrawOf(const SettingsModel& settings,
                                       const std::vector<CharFigures>& statistics) {
    const QStringList characters =
        lessonCharacters(lessonOrderOf(settings), settings.value(SettingId::Lesson));
    if (characters.isEmpty()) return std::nullopt;
    LessonDraw draw;
    QStringList texts;
    for (const OrderCharacter& c : sendableCharacters(characters.join(QString()).toStdString())) {
        draw.characters += static_cast<char>(c.byte);
        texts << c.text;
    }
    if (texts.isEmpty()) return std::nullopt;
    // The weights come back in the order of texts, so weight i belongs to byte i of
    // draw.characters; the loop above extends both together to keep them in step.
    draw.weights = characterWeights(texts, statistics);
    return draw;
}

} // namespace tavy
