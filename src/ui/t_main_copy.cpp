// The main window's copy check and lessons: the copy box beside the memo, the score of a receive
// practice going to the history, and the lesson of random groups with its next step offered.

#include "ui/t_main.h"

#include "history/history_statistics.h"
#include "history/history_store.h"
#include "history/lesson_plan.h"
#include "history/lesson_settings.h"
#include "practice/practice_memo.h"
#include "practice/tone_thread.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "ui/copy_box.h"
#include "ui/gui_practice_host.h"
#include "ui/key_filter.h"
#include "ui/practice_history.h"
#include "ui/t_env.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace tavy {
namespace {

constexpr int kModeKeyboardInput = 2;

// The receive practices whose text is the practice's own: keyboard input sends what the user
// types, so there is nothing to copy.
bool copyable(int mode) {
    return mode != kModeKeyboardInput && mode != kModeSendPractice;
}

// The settings that shape the text and the sound, kept with the record.
QVariantMap recordSettings(const SettingsModel& settings) {
    QVariantMap map;
    for (SettingId id :
         {SettingId::JMode, SettingId::RndCount, SettingId::RndCntMin, SettingId::RndRandom,
          SettingId::RndTime, SettingId::NMode, SettingId::XMode, SettingId::YMode,
          SettingId::SpacingMode, SettingId::NoiseMode, SettingId::NoiseSnr, SettingId::QsbDepth,
          SettingId::Lesson, SettingId::LessonOrder})
        map.insert(QString::fromUtf8(settingSpec(id).name.data(),
                                     static_cast<qsizetype>(settingSpec(id).name.size())),
                   settings.value(id));
    if (settings.value(SettingId::Lesson) > 0)
        map.insert(QStringLiteral("LessonCharacters"),
                   lessonCharacters(lessonOrderOf(settings), settings.value(SettingId::Lesson))
                       .join(QString()));
    return map;
}

// The statistics of the user's history, for the lesson's weights: none when there is no history
// yet or it cannot be read (the lesson then draws its characters alike).
std::vector<CharFigures> historyCharacters() {
    const QString path = HistoryStore::defaultPath();
    if (!QFileInfo::exists(path)) return {};
    try {
        HistoryStore store(path);
        HistoryStatistics statistics;
        if (loadStatistics(store.database(), statistics)) return {};
        return statistics.characters;
    } catch (const HistoryError&) {
        return {};
    }
}

} // namespace

void TMain::buildCopyBox(QBoxLayout& beside_memo) {
    m_CopyBox = new CopyBox(this);
    m_CopyBox->hide();
    beside_memo.addWidget(m_CopyBox, 1);
    connect(m_CopyBox, &CopyBox::scored, this,
            [this](const PracticeRecord& record, double accuracy_percent) {
                recordPractice(record, accuracy_percent);
            });
}

void TMain::showExtensions() {
    const bool copy_box = m_settings && m_settings->value(SettingId::CopyBox) != 0;
    m_CopyBox->setVisible(copy_box);
    if (m_keys) m_keys->setTypingArea(copy_box ? m_CopyBox->editor() : nullptr);
}

void TMain::prepareCopyAndLesson() {
    const SettingsModel& settings = *m_settings;
    m_host->setLessonDraw(m_SessionMode == kModeRandomGroups &&
                                  settings.value(SettingId::Lesson) > 0
                              ? lessonDrawOf(settings, historyCharacters())
                              : std::nullopt);
    if (!m_CopyBox->isVisibleTo(this) || !copyable(m_SessionMode)) return;
    PracticeRecord draft;
    draft.started = QDateTime::currentDateTime();
    draft.mode = m_SessionMode;
    draft.char_speed_cpm = m_ToneSpdExe->value();
    if (const int effective = settings.value(SettingId::EffSpd); effective > 0)
        draft.effective_speed_cpm = effective;
    draft.settings = recordSettings(settings);
    m_CopyBox->practiceStarted(std::move(draft), settings.value(SettingId::DispMod) != kDispCode);
}

void TMain::focusCopyBox() {
    if (m_CopyBox->isVisibleTo(this) && copyable(m_SessionMode)) m_CopyBox->editor()->setFocus();
}

void TMain::copyBoxSent(std::uint32_t w) {
    m_CopyBox->addSent(w);
}

void TMain::copyPracticeEnded() {
    const auto elapsed = std::chrono::steady_clock::now() - m_StartTime;
    m_CopyBox->practiceEnded(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void TMain::recordPractice(const PracticeRecord& record, double accuracy_percent) {
    m_History->append(record);
    offerNextLesson(record.mode, accuracy_percent);
}

void TMain::offerNextLesson(int mode, double accuracy_percent) {
    const int lesson = m_settings->value(SettingId::Lesson);
    if (mode != kModeRandomGroups || lesson <= 0) return;
    const QStringList order = lessonOrderOf(*m_settings);
    const int next = lessonAfter(order, lesson, accuracy_percent);
    if (next == lesson) return;
    const QString text = QStringLiteral("正確さ %1 % でレッスン %2 を達成しました。\n"
                                        "次のレッスン %3（%4）に進みますか？")
                             .arg(accuracy_percent, 0, 'f', 1)
                             .arg(lesson)
                             .arg(next)
                             .arg(lessonCharacters(order, next).join(QString()));
    if (QMessageBox::question(this, QStringLiteral("次のレッスン"), text,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_settings->setValue(SettingId::Lesson, next);
    if (m_Env) m_Env->saveSettings();
}

void TMain::closeHistory() {
    if (!m_History->flush()) showMessage("練習の記録の一部を保存できませんでした。", {});
}

} // namespace tavy
