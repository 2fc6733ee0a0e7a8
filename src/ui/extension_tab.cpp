/*
 * Builds a scrolling page of controls, each tied to one setting, and keeps them in step with the
 * settings model. The factory methods create a control, connect its change signal and add it to
 * m_bound, the list that showModel() walks to refresh the page. A change to a number, a check box
 * or a radio button goes through edit(), which writes the model, redraws all controls from it and
 * then emits edited(). Text fields write the model themselves and skip the redraw. The model is
 * the authority: what a control shows after an edit is what the model kept, not what the user
 * entered.
 */
#include "ui/extension_tab.h"

#include "settings/setting_table.h"
#include "settings/settings_model.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace tavy {
namespace {

using S = SettingId;

// The tone's edge is stored in tenths of a ms and shown in ms.
constexpr double kEdgeTenthsPerMs = 10.0;

const QString kOff = QStringLiteral("なし");

} // namespace

ExtensionTab::ExtensionTab(SettingsModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName("TabSheet7");
    // The page scrolls, so its many groups never make the dialog taller than a laptop's screen:
    // the dialog keeps the height of the other pages.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ExtensionScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which lets the page do without a horizontal
    // scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);

    // The group boxes and fields are made without a parent; adding them to a layout that belongs
    // to a widget gives them one, and with it their owner.
    auto* tone = new QGroupBox(QStringLiteral("音の立ち上がり・立ち下がり（WAVE）"));
    auto* toneForm = new QFormLayout(tone);
    toneForm->addRow(QStringLiteral("時間："), edgeField());
    column->addWidget(tone);

    auto* spacing = new QGroupBox(QStringLiteral("字間・語間の延長"));
    auto* spacingForm = new QFormLayout(spacing);
    spacingForm->addRow(
        QStringLiteral("実効速度："),
        optionalCounter(S::EffSpd, QStringLiteral("実効速度"), QStringLiteral(" 字/分")));
    spacingForm->addRow(radioGroup(S::SpacingMode, QStringLiteral("延長する間隔")));
    column->addWidget(spacing);

    auto* band = new QGroupBox(QStringLiteral("受信練習の空電状態（WAVE・内蔵MIDI）"));
    auto* bandForm = new QFormLayout(band);
    bandForm->addRow(radioGroup(S::NoiseMode, QStringLiteral("雑音")));
    bandForm->addRow(QStringLiteral("S/N比："),
                     counter(S::NoiseSnr, QStringLiteral("S/N比"), QStringLiteral(" dB")));
    bandForm->addRow(
        QStringLiteral("フェージング深さ："),
        optionalCounter(S::QsbDepth, QStringLiteral("フェージングの深さ"), QStringLiteral(" dB")));
    bandForm->addRow(
        QStringLiteral("フェージング周期："),
        counter(S::QsbPeriod, QStringLiteral("フェージングの周期"), QStringLiteral(" 秒")));
    // The second station's level is how far it lies below the signal.
    QWidget* qrmLevel =
        optionalCounter(S::QrmLevel, QStringLiteral("混信の強さ"), QStringLiteral(" dB"));
    // The cast holds because optionalCounter() returns the QSpinBox made by counter(). The minus
    // sign is only shown: a setting of 6 reads "−6 dB" but is stored as 6, and 0 reads as off
    // without the sign.
    static_cast<QSpinBox*>(qrmLevel)->setPrefix(QStringLiteral("−"));
    bandForm->addRow(QStringLiteral("混信（QRM）の強さ："), qrmLevel);
    bandForm->addRow(
        QStringLiteral("混信の周波数差："),
        counter(S::QrmOffset, QStringLiteral("混信の周波数差"), QStringLiteral(" Hz")));
    bandForm->addRow(QStringLiteral("混信の速度："),
                     counter(S::QrmSpeed, QStringLiteral("混信の速度"), QStringLiteral(" 字/分")));
    bandForm->addRow(
        QStringLiteral("周波数のふらつき："),
        optionalCounter(S::DriftHz, QStringLiteral("周波数のふらつき幅"), QStringLiteral(" Hz")));
    bandForm->addRow(
        QStringLiteral("ふらつきの周期："),
        counter(S::DriftPeriod, QStringLiteral("ふらつきの周期"), QStringLiteral(" 秒")));
    column->addWidget(band);

    auto* copy = new QGroupBox(QStringLiteral("受信の採点とレッスン"));
    auto* copyForm = new QFormLayout(copy);
    copyForm->addRow(
        checkBox(S::CopyBox, QStringLiteral("受信した文字の入力欄を表示して採点する")));
    copyForm->addRow(QStringLiteral("レッスン（乱数暗文）："),
                     optionalCounter(S::Lesson, QStringLiteral("レッスン"), QString()));
    copyForm->addRow(radioGroup(S::LessonOrder, QStringLiteral("文字を習う順")));
    copyForm->addRow(QStringLiteral("自分で決めた順："),
                     textField(S::LessonChars, QStringLiteral("自分で決めた文字の順")));
    column->addWidget(copy);
    // The decoder of send practice with a straight key.
    auto* decoder = new QGroupBox(QStringLiteral("送信練習（縦振キー）の解読"));
    auto* decoderForm = new QFormLayout(decoder);
    decoderForm->addRow(radioGroup(S::SendDecoder, QStringLiteral("解読方式")));
    column->addWidget(decoder);
    // Instant side tone.
    auto* sideTone = new QGroupBox(QStringLiteral("送信練習の側音"));
    auto* sideToneRows = new QVBoxLayout(sideTone);
    sideToneRows->addWidget(
        checkBox(S::InstantSideTone, QStringLiteral("縦振れ電鍵の側音をキーに即座に追従させる")));
    column->addWidget(sideTone);

    column->addStretch(1);
    // Must follow the creation of all the controls, because it fills only those already in
    // m_bound. It blocks their signals, so this first fill does not count as an edit.
    showModel();
}

QWidget* ExtensionTab::edgeField() {
    const SettingSpec& spec = settingSpec(S::ToneEdge);
    auto* spin = new QDoubleSpinBox;
    spin->setObjectName(spec.name.data());
    spin->setAccessibleName(QStringLiteral("立ち上がり・立ち下がり時間"));
    spin->setDecimals(1);
    // The table gives the limit and the step in tenths of a ms, so both are divided: a step of 5
    // would be 0.5 ms here.
    spin->setRange(0.0, spec.max_value / kEdgeTenthsPerMs);
    spin->setSingleStep(spec.step / kEdgeTenthsPerMs);
    spin->setSuffix(QStringLiteral(" ms"));
    spin->setSpecialValueText(kOff);
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this](double ms) {
        // Rounds rather than truncates, since a decimal such as 0.1 has no exact double and a
        // product just below a whole number would lose a tenth. 2.5 ms is stored as 25.
        edit(S::ToneEdge, static_cast<int>(std::lround(ms * kEdgeTenthsPerMs)));
    });
    m_bound.push_back({S::ToneEdge, spin});
    return spin;
}

QSpinBox* ExtensionTab::counter(SettingId id, const QString& accessible_name,
                                const QString& suffix) {
    const SettingSpec& spec = settingSpec(id);
    auto* spin = new QSpinBox;
    spin->setObjectName(spec.name.data());
    spin->setAccessibleName(accessible_name);
    spin->setRange(spec.min_value, spec.max_value);
    spin->setSingleStep(spec.step);
    spin->setSuffix(suffix);
    // Connected after setRange(), so that moving the box's initial 0 into the range does not write
    // to the model.
    connect(spin, &QSpinBox::valueChanged, this, [this, id](int value) { edit(id, value); });
    m_bound.push_back({id, spin});
    return spin;
}

QWidget* ExtensionTab::optionalCounter(SettingId id, const QString& accessible_name,
                                       const QString& suffix) {
    QSpinBox* spin = counter(id, accessible_name, suffix);
    // Below the range: "off".
    spin->setMinimum(0);
    // Qt shows this text in place of the number when the box stands at its minimum, so it appears
    // exactly at 0. The minimum therefore has to stay 0 for the text to mean off.
    spin->setSpecialValueText(kOff);
    return spin;
}

QWidget* ExtensionTab::checkBox(SettingId id, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(settingSpec(id).name.data());
    box->setAccessibleName(caption);
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { edit(id, on ? 1 : 0); });
    m_bound.push_back({id, box});
    return box;
}

QWidget* ExtensionTab::textField(SettingId id, const QString& accessible_name) {
    auto* field = new QLineEdit;
    field->setObjectName(settingSpec(id).name.data());
    field->setAccessibleName(accessible_name);
    // textEdited reports the user's typing but not setText(), so a refresh by showModel() cannot
    // come back here as an edit.
    connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        m_model.setText(id, text.toStdString());
        emit edited();
    });
    m_bound.push_back({id, field});
    return field;
}

// Makes one radio button for each entry the model lists and uses the entry's position as the
// button's id. That id is also the stored value: clicking the third button stores 2, and
// showModel() finds the button again by the same number. The order of the entries must therefore
// match the values of the setting.
QWidget* ExtensionTab::radioGroup(SettingId id, const QString& title) {
    auto* box = new QGroupBox(title);
    box->setObjectName(settingSpec(id).name.data());
    box->setAccessibleName(title);
    auto* rows = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    const std::vector<std::string> entries = m_model.entries(id);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        auto* button = new QRadioButton(QString::fromStdString(entries[static_cast<size_t>(i)]));
        button->setObjectName(QStringLiteral("%1_%2").arg(settingSpec(id).name.data()).arg(i));
        group->addButton(button, i);
        rows->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, [this, id](int index) { edit(id, index); });
    // Binds the frame as the control, so that disabling it disables all its buttons, and the group
    // as well, through which showModel() finds the button to check.
    m_bound.push_back({id, box, group});
    return box;
}

// Writes one number and redraws the whole page, because a change to one setting can alter whether
// other controls are enabled. edited() comes last, so its receivers find both the model and the
// page up to date.
void ExtensionTab::edit(SettingId id, int value) {
    m_model.setValue(id, value);
    // The model may have moved the value to its step or turned the feature off.
    showModel();
    emit edited();
}

void ExtensionTab::showModel() {
    for (const Bound& bound : m_bound) {
        // setValue() and setChecked() emit the same change signals as the user does. Without the
        // blocker each refresh would call edit(), which calls showModel() again and would report
        // edits nobody made.
        const QSignalBlocker blockControl(bound.control);
        bound.control->setEnabled(m_model.controlEnabled(bound.id));
        if (auto* field = qobject_cast<QLineEdit*>(bound.control)) {
            const QString text = QString::fromStdString(m_model.text(bound.id));
            // Setting the text moves the cursor to the end, so a field that already matches is
            // left alone.
            if (field->text() != text) field->setText(text);
            continue;
        }
        const int value = m_model.value(bound.id);
        if (bound.group != nullptr) {
            // button() returns null for a value that has no entry; the buttons then stay as they
            // are.
            if (QAbstractButton* button = bound.group->button(value)) {
                // The group is an object of its own, which the blocker on the frame does not
                // cover.
                const QSignalBlocker blockGroup(bound.group);
                button->setChecked(true);
            }
        } else if (auto* edge = qobject_cast<QDoubleSpinBox*>(bound.control)) {
            // The reverse of the conversion in edgeField(): 25 shows as 2.5 ms. Dividing by a
            // double constant keeps the fraction.
            edge->setValue(value / kEdgeTenthsPerMs);
        } else if (auto* spin = qobject_cast<QSpinBox*>(bound.control)) {
            spin->setValue(value);
        } else if (auto* box = qobject_cast<QCheckBox*>(bound.control)) {
            box->setChecked(value != 0);
        }
    }
}

} // namespace tavy
