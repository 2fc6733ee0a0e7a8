/*
 * Edits the program's settings in a tabbed dialog laid over one settings model. The builder
 * methods make the controls, wire user input to the model and register them in m_bound. A changed
 * number, choice or check box goes to the model first, and showModel then repaints the registered
 * controls from it. Closing compares the model with a snapshot and may ask to save; cancelling
 * puts the snapshot back. The speed test borrows the practice host and shows the measured result
 * when the practice ends.
 */
#include "ui/t_env.h"

#include "engine/message_sink.h"
#include "host/environment.h"
#include "practice/tone_thread.h"
#include "settings/config_file_store.h"
#include "settings/env_dialog_texts.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"
#include "sound/gm_names.h"
#include "ui/env_prompts.h"
#include "ui/extension_tab.h"
#include "ui/gui_practice_host.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavy {
namespace {

using S = SettingId;

// Takes the length from the view, so the text needs no terminating null.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The pointer is used as a C string, so the names in the settings table must end in a null
// character.
const char* nameOf(SettingId id) {
    return settingSpec(id).name.data();
}

// A caption with an accessible name that says what it labels.
QLabel* caption(const QString& text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text);
    if (buddy != nullptr) label->setBuddy(buddy);
    return label;
}

QLabel* sunkenPanel(const char* object_name, const QString& accessible_name) {
    auto* panel = new QLabel;
    panel->setObjectName(object_name);
    panel->setAccessibleName(accessible_name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(140);
    return panel;
}

constexpr const char* kFontSample = "ABCDE　ｱｲｳｴｵ";

} // namespace

// The messages of the model's reactions and of saving, shown through the dialog's prompts.
class TEnv::Messages final : public MessageSink {
public:
    explicit Messages(TEnv& env) : m_env(env) {}
    void showMessage(std::string_view text, std::string_view caption = {}) override {
        // Looks up m_prompts for each message instead of keeping a pointer, so prompts swapped in
        // by setPrompts serve the messages that follow.
        m_env.m_prompts->showMessage(&m_env, text, caption);
    }

private:
    TEnv& m_env;
};

// openEnvironment is given *m_messages, whose messages go through m_prompts. Members are built in
// the order the class declares them, so m_prompts and m_messages must be declared before m_model.
TEnv::TEnv(QWidget* parent)
    : QDialog(parent), m_prompts(std::make_unique<WidgetEnvPrompts>()),
      m_messages(std::make_unique<Messages>(*this)),
      // FormCreate: the survey, then the settings as stored.
      m_store_file(ConfigFileStore::fileFor(std::nullopt)),
      m_model(openEnvironment(std::nullopt, *m_messages)) {
    setObjectName("Env");
    setWindowTitle(QStringLiteral("環境設定"));
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
    // Needs the model: the choices in the lists and radio groups and the system label come from
    // it. showModel must follow, as the new controls do not show the stored values yet.
    buildForm();
    m_pages->setCurrentIndex(0);
    showModel();
}

int TEnv::ShowModal() {
    return exec();
}

// Defined here, where the types the dialog owns through unique_ptr are complete, as deleting them
// requires.
TEnv::~TEnv() = default;

// The dialog takes ownership and uses the new prompts for later questions, messages and choosers.
// They must not be null, since they are called without a check. Messages raised during
// construction have already gone through the widget prompts.
void TEnv::setPrompts(std::unique_ptr<EnvPrompts> prompts) {
    m_prompts = std::move(prompts);
}

// --- Building the form ---------------------------------------------------------------------

void TEnv::bind(Bound bound, const QString& accessible_name) {
    bound.control->setObjectName(nameOf(bound.id));
    bound.control->setAccessibleName(accessible_name);
    // Registration is what makes showModel fill and enable the control; one left out would keep
    // its first state.
    m_bound.push_back(bound);
}

// The button id is the entry's index and also the value stored in the model, so the order of the
// entries matters. Columns fill downwards: 5 entries in 2 columns need (5 + 2 - 1) / 2 = 3 rows,
// and entry 3 goes to row 0, column 1.
QWidget* TEnv::radioGroup(SettingId id, const QString& title, int columns) {
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(box);
    const std::vector<std::string> entries = m_model->entries(id);
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        auto* button = new QRadioButton(QString::fromStdString(entries[i]));
        button->setObjectName(QStringLiteral("%1_%2").arg(nameOf(id)).arg(i));
        group->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    // idClicked reports user clicks only, so a button checked by showModel does not come back as
    // an edit.
    connect(group, &QButtonGroup::idClicked, this, [this, id](int index) { edit(id, index); });
    bind({id, box, group}, title);
    return box;
}

QWidget* TEnv::list(SettingId id, const QString& accessible_name) {
    auto* combo = new QComboBox;
    for (const std::string& entry : m_model->entries(id))
        combo->addItem(QString::fromStdString(entry));
    // activated fires when the user picks an entry, not when showModel sets the index.
    connect(combo, &QComboBox::activated, this, [this, id](int index) { edit(id, index); });
    bind({id, combo}, accessible_name);
    return combo;
}

QWidget* TEnv::counter(SettingId id, const QString& accessible_name, bool typed) {
    auto* spin = new QSpinBox;
    // Set before the connection below: if the minimum is above the spin box's initial 0, setRange
    // moves the value and emits valueChanged, which would overwrite the stored setting with the
    // minimum.
    spin->setRange(settingSpec(id).min_value, settingSpec(id).max_value);
    // The counter's number field; most change only by their arrows, the speed and the instrument
    // may be typed.
    if (auto* field = spin->findChild<QLineEdit*>()) {
        field->setObjectName(QStringLiteral("%1Txt").arg(nameOf(id)));
        field->setReadOnly(!typed);
    }
    // valueChanged also fires for program changes, so showModel has to block it. In a typed field
    // it arrives with each valid intermediate value: with a range of 5 to 500, typing 120 sends 12
    // and then 120.
    connect(spin, &QSpinBox::valueChanged, this, [this, id](int value) { edit(id, value); });
    bind({id, spin}, accessible_name);
    return spin;
}

QWidget* TEnv::slider(SettingId id, const QString& accessible_name, int tick_interval) {
    auto* bar = new QSlider(Qt::Horizontal);
    // Range before connection, as in counter, so that an adjusted start value does not reach the
    // model.
    bar->setRange(settingSpec(id).min_value, settingSpec(id).max_value);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tick_interval);
    connect(bar, &QSlider::valueChanged, this, [this, id](int value) { edit(id, value); });
    bind({id, bar}, accessible_name);
    return bar;
}

QWidget* TEnv::checkBox(SettingId id, const QString& text) {
    auto* box = new QCheckBox(text);
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { edit(id, on ? 1 : 0); });
    bind({id, box}, text);
    return box;
}

// Typing goes straight into the model without a repaint, unlike the other controls, which pass
// through edit. textEdited stays silent when showModel sets the text. Returns the line edit
// itself, because the folder tab needs to install an event filter on it.
QLineEdit* TEnv::textField(SettingId id, const QString& accessible_name) {
    auto* field = new QLineEdit;
    connect(field, &QLineEdit::textEdited, this,
            [this, id](const QString& text) { m_model->setText(id, text.toStdString()); });
    bind({id, field}, accessible_name);
    return field;
}

QPushButton* TEnv::button(const char* object_name, const QString& text,
                          const QString& accessible_name, void (TEnv::*clicked)()) {
    auto* push = new QPushButton(text);
    push->setObjectName(object_name);
    push->setAccessibleName(accessible_name);
    // Only OkBtn answers the Enter key.
    push->setAutoDefault(false);
    connect(push, &QPushButton::clicked, this, clicked);
    return push;
}

// The page has no parent until addTab in buildForm takes it over. The labels for tone name,
// frequency and test speed belong to no single setting, so they are kept as members and written by
// showModel or ShowTestResult instead of being bound.
QWidget* TEnv::buildToneTab() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet1");
    auto* grid = new QGridLayout(page);

    grid->addWidget(radioGroup(S::SndSel, QStringLiteral("ｻｳﾝﾄﾞ選択")), 0, 0);

    auto* midi = new QGroupBox(QStringLiteral("ＭＩＤＩ設定"));
    auto* midiGrid = new QGridLayout(midi);
    QWidget* midiDev = list(S::MidiDev, QStringLiteral("MIDI出力先"));
    midiGrid->addWidget(caption(QStringLiteral("出力先："), midiDev), 0, 0);
    midiGrid->addWidget(midiDev, 0, 1, 1, 2);
    QWidget* eco = slider(S::ToneEco, QStringLiteral("残響"), 8);
    midiGrid->addWidget(caption(QStringLiteral("残響："), eco), 1, 0);
    midiGrid->addWidget(eco, 1, 1, 1, 2);
    QWidget* toneNo = counter(S::ToneNo, QStringLiteral("音色"), true);
    midiGrid->addWidget(caption(QStringLiteral("音色：   (1～128)"), toneNo), 2, 0);
    midiGrid->addWidget(toneNo, 2, 1);
    m_tone_name = sunkenPanel("ToneName", QStringLiteral("音色名"));
    midiGrid->addWidget(m_tone_name, 2, 2);
    grid->addWidget(midi, 0, 1);

    grid->addWidget(radioGroup(S::BeepMod, QStringLiteral("BEEP設定")), 1, 0);

    auto* wave = new QGroupBox(QStringLiteral("WAVE設定"));
    auto* waveGrid = new QGridLayout(wave);
    QWidget* dsndDev = list(S::DSndDev, QStringLiteral("WAVE出力先"));
    waveGrid->addWidget(caption(QStringLiteral("出力先："), dsndDev), 0, 0);
    waveGrid->addWidget(dsndDev, 0, 1);
    // radioGroup returns its QGroupBox as a plain QWidget, so this cast holds only as long as it
    // does so.
    auto* waveform = static_cast<QGroupBox*>(radioGroup(S::DSndWave, QStringLiteral("波形"), 2));
    // bind has already set the accessible name from the title, so clearing the title does not lose
    // it.
    waveform->setTitle(QString()); // the caption beside it names it
    waveform->setFlat(true);
    waveGrid->addWidget(caption(QStringLiteral("波形：")), 1, 0);
    waveGrid->addWidget(waveform, 1, 1);
    grid->addWidget(wave, 1, 1);

    auto* speed = new QHBoxLayout;
    QWidget* toneSpd = counter(S::ToneSpd, QStringLiteral("初期速度"), true);
    speed->addWidget(caption(QStringLiteral("初期速度：(5～500)"), toneSpd));
    speed->addWidget(toneSpd);
    speed->addWidget(new QLabel(QStringLiteral("字/分")));
    m_test_btn = button("TestBtn", QStringLiteral("テスト(&T)"), QStringLiteral("テスト"),
                        &TEnv::TestBtnClick);
    speed->addWidget(m_test_btn);
    m_real_spd = sunkenPanel("RealSpd", QStringLiteral("テスト速度"));
    speed->addWidget(caption(QStringLiteral("テスト速度："), m_real_spd));
    speed->addWidget(m_real_spd);
    grid->addLayout(speed, 2, 0, 1, 2);

    auto* pitch = new QHBoxLayout;
    QWidget* toneKey = slider(S::ToneKey, QStringLiteral("音程"), 12);
    pitch->addWidget(caption(QStringLiteral("音程："), toneKey));
    pitch->addWidget(toneKey, 1);
    m_key_cyc = new QLabel;
    m_key_cyc->setObjectName("KeyCyc");
    m_key_cyc->setAccessibleName(QStringLiteral("周波数"));
    pitch->addWidget(m_key_cyc);
    grid->addLayout(pitch, 3, 0, 1, 2);

    auto* volume = new QHBoxLayout;
    QWidget* toneVol = slider(S::ToneVol, QStringLiteral("音量"), 8);
    volume->addWidget(caption(QStringLiteral("音量："), toneVol));
    volume->addWidget(toneVol, 1);
    grid->addLayout(volume, 4, 0, 1, 2);
    return page;
}

QWidget* TEnv::buildReceiveTab() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet2");
    auto* column = new QVBoxLayout(page);

    auto* time = new QGroupBox(QStringLiteral("時間指定"));
    auto* timeGrid = new QGridLayout(time);
    QWidget* rndTime = counter(S::RndTime, QStringLiteral("練習時間"), false);
    timeGrid->addWidget(caption(QStringLiteral("練習時間："), rndTime), 0, 0);
    timeGrid->addWidget(rndTime, 0, 1);
    timeGrid->addWidget(new QLabel(QStringLiteral("(分)")), 0, 2);
    QWidget* crTime = counter(S::CrTime, QStringLiteral("改行時間"), false);
    timeGrid->addWidget(caption(QStringLiteral("改行時間："), crTime), 1, 0);
    timeGrid->addWidget(crTime, 1, 1);
    timeGrid->addWidget(new QLabel(QStringLiteral("(秒)")), 1, 2);
    column->addWidget(time);

    auto* latin = new QGroupBox(QStringLiteral("乱数暗文（欧文）"));
    auto* latinGrid = new QGridLayout(latin);
    QWidget* rndCount = counter(S::RndCount, QStringLiteral("区切文字数"), false);
    latinGrid->addWidget(caption(QStringLiteral("区切文字数："), rndCount), 0, 0);
    latinGrid->addWidget(rndCount, 0, 1);
    auto* smallest = new QFrame;
    smallest->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* smallestRow = new QHBoxLayout(smallest);
    QWidget* rndCntMin = counter(S::RndCntMin, QStringLiteral("最小区切"), false);
    QLabel* label25 = caption(QStringLiteral("最小区切："), rndCntMin);
    label25->setObjectName("Label25");
    // back() is the entry that the counter call just above registered; caption registers nothing.
    // Another bound control made in between would attach the label to the wrong setting. As a
    // follower the label is greyed together with its counter.
    m_bound.back().follower = label25;
    smallestRow->addWidget(label25);
    smallestRow->addWidget(rndCntMin);
    smallestRow->addWidget(checkBox(S::RndRandom, QStringLiteral("区切ランダム")));
    latinGrid->addWidget(smallest, 1, 0, 1, 2);
    column->addWidget(latin);

    auto* wabun = new QGroupBox(QStringLiteral("乱数暗分（和文）"));
    auto* wabunRow = new QHBoxLayout(wabun);
    QWidget* separator = list(S::RndSeparator, QStringLiteral("和文区切文字"));
    separator->setFont(QFont(QStringLiteral("ＭＳ ゴシック")));
    wabunRow->addWidget(caption(QStringLiteral("和文区切文字："), separator));
    wabunRow->addWidget(separator, 1);
    column->addWidget(wabun);
    column->addStretch();
    return page;
}

QWidget* TEnv::buildKeyTab() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet3");
    auto* grid = new QGridLayout(page);
    grid->addWidget(radioGroup(S::KIMode, QStringLiteral("入力選択")), 0, 0, 2, 1);

    auto* serial = new QGroupBox(QStringLiteral("RS-232C設定"));
    (new QVBoxLayout(serial))->addWidget(list(S::RSDev, QStringLiteral("RS-232C")));
    grid->addWidget(serial, 0, 1);
    auto* joystick = new QGroupBox(QStringLiteral("ｼﾞｮｲｽﾃｨｯｸ設定"));
    (new QVBoxLayout(joystick))->addWidget(list(S::JoyDev, QStringLiteral("ジョイスティック")));
    grid->addWidget(joystick, 1, 1);

    grid->addWidget(radioGroup(S::DKMode, QStringLiteral("打鍵設定")), 2, 0);
    auto* autoCr = new QGroupBox(QStringLiteral("送信練習の自動改行"));
    (new QVBoxLayout(autoCr))->addWidget(list(S::SendAutoCR, QStringLiteral("送信練習の自動改行")));
    grid->addWidget(autoCr, 2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TEnv::buildMemoryTab() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet4");
    auto* column = new QVBoxLayout(page);
    auto* memories = new QGroupBox(QStringLiteral("キーボードメモリ"));
    auto* grid = new QGridLayout(memories);
    static const char* const kFullWidthDigits[] = {"１", "２", "３", "４", "５",
                                                   "６", "７", "８", "９", "１０"};
    for (int n = 0; n < 10; ++n) {
        // Relies on ten consecutive ids starting at KbdMem1: n = 0 is labelled Ｆ１, and n = 9 is
        // the id nine further on, labelled Ｆ１０.
        const auto id = static_cast<SettingId>(static_cast<int>(S::KbdMem1) + n);
        const QString key = QStringLiteral("Ｆ") + QString::fromUtf8(kFullWidthDigits[n]);
        QLineEdit* field = textField(id, key);
        grid->addWidget(caption(key, field), n, 0);
        grid->addWidget(field, n, 1);
    }
    column->addWidget(memories);
    return page;
}

QWidget* TEnv::buildFolderTab() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet5");
    auto* column = new QVBoxLayout(page);
    auto* folder = new QGroupBox(QStringLiteral("データディレクトリ"));
    auto* grid = new QGridLayout(folder);
    m_data_dir = textField(S::DataDir, QStringLiteral("データディレクトリ"));
    // Typing alone only stores the text. The filter catches the moment the field loses focus, when
    // the folder is checked.
    m_data_dir->installEventFilter(this);
    grid->addWidget(m_data_dir, 0, 0, 1, 2);
    // Registered nowhere in m_bound, since the button holds no value: the chosen folder comes back
    // through the model into the text field above.
    QPushButton* choose = button("DirectoryListBox1", QStringLiteral("フォルダ選択..."),
                                 QStringLiteral("フォルダ選択"), &TEnv::chooseFolder);
    grid->addWidget(caption(QStringLiteral("フォルダ："), choose), 1, 0);
    grid->addWidget(choose, 1, 1);
    auto* hint = new QLabel(QStringLiteral("※フォルダを選んで、「選択」を押してください。"));
    hint->setWordWrap(true);
    grid->addWidget(hint, 2, 0, 1, 2);
    column->addWidget(folder);
    column->addStretch();
    return page;
}

QWidget* TEnv::buildDisplayTab() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet6");
    auto* grid = new QGridLayout(page);
    grid->addWidget(radioGroup(S::DispMod, QStringLiteral("表示設定")), 0, 0, 2, 1);

    auto* font = new QGroupBox(QStringLiteral("表示フォント設定"));
    auto* fontRow = new QHBoxLayout(font);
    // Not bound to a setting, because four of them (name, size, bold, italic) make up its look;
    // showFont applies them together.
    m_font_sample = new QLineEdit(QString::fromUtf8(kFontSample));
    m_font_sample->setObjectName("FonSmpl");
    m_font_sample->setAccessibleName(QStringLiteral("フォント見本"));
    m_font_sample->setReadOnly(true);
    fontRow->addWidget(m_font_sample, 1);
    fontRow->addWidget(button("FonChgBtn", QStringLiteral("フォント変更"),
                              QStringLiteral("フォント変更"), &TEnv::FonChgBtnClick));
    grid->addWidget(font, 0, 1);

    auto* other = new QGroupBox(QStringLiteral("その他"));
    auto* otherColumn = new QVBoxLayout(other);
    otherColumn->addWidget(checkBox(S::CM_Mode, QStringLiteral("コメントメッセージ行表示")));
    otherColumn->addWidget(checkBox(S::KeepMod, QStringLiteral("練習モード保存")));
    otherColumn->addWidget(checkBox(S::KeepWindow, QStringLiteral("ウィンドウ位置/サイズ保存")));
    grid->addWidget(other, 1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

void TEnv::buildForm() {
    m_pages = new QTabWidget;
    m_pages->setObjectName("EnvPage");
    m_pages->setAccessibleName(QStringLiteral("環境設定"));
    m_pages->addTab(buildToneTab(), QStringLiteral("発信設定"));
    m_pages->addTab(buildReceiveTab(), QStringLiteral("受信設定"));
    m_pages->addTab(buildKeyTab(), QStringLiteral("電鍵設定"));
    m_pages->addTab(buildMemoryTab(), QStringLiteral("メモリー"));
    m_pages->addTab(buildFolderTab(), QStringLiteral("フォルダ"));
    m_pages->addTab(buildDisplayTab(), QStringLiteral("表示他"));
    // Works on the same model but looks after its own controls. Its edits come back here as a full
    // repaint, which in turn calls the tab's own showModel, so both sides stay in step.
    m_extensions = new ExtensionTab(*m_model);
    connect(m_extensions, &ExtensionTab::edited, this, &TEnv::showModel);
    m_pages->addTab(m_extensions, QStringLiteral("拡張"));

    QPushButton* ok = button("OkBtn", QStringLiteral("OK"), QStringLiteral("OK"), &TEnv::accept);
    ok->setDefault(true);
    // The button goes through the reject override, so it takes the same path as the Esc key.
    QPushButton* cancel =
        button("CanBtn", QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("キャンセル"), &TEnv::reject);
    QPushButton* save = button("SaveBtn", QStringLiteral("設定保存(&S)"),
                               QStringLiteral("設定保存"), &TEnv::SaveBtnClick);
    auto* osLabel = new QLabel(QString::fromStdString(m_model->survey().os_label));
    osLabel->setObjectName("OS_Label");
    osLabel->setAccessibleName(QStringLiteral("OS"));
    osLabel->setStyleSheet(QStringLiteral("color: teal;"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(osLabel, 1);
    buttons->addWidget(save);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_pages);
    column->addLayout(buttons);
    // A fixed dialog border.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

// --- Showing the model -----------------------------------------------------------------------

void TEnv::showModel() {
    for (const Bound& bound : m_bound) {
        // Spin boxes, sliders and check boxes signal program changes too. Without the block,
        // setting one would call edit, which calls showModel again in the middle of this loop.
        const QSignalBlocker blockControl(bound.control);
        const SettingKind kind = settingSpec(bound.id).kind;
        if (kind == SettingKind::Text) {
            auto* field = static_cast<QLineEdit*>(bound.control);
            const QString text = QString::fromStdString(m_model->text(bound.id));
            // setText moves the cursor to the end, so an unchanged text is left alone.
            if (field->text() != text) field->setText(text);
        } else {
            const int value = m_model->value(bound.id);
            if (bound.group != nullptr) {
                // The button group is a signal source separate from its box, so it needs a blocker
                // of its own.
                const QSignalBlocker blockGroup(bound.group);
                if (value < 0) {
                    // No entry chosen: an exclusive group cannot uncheck its last button.
                    bound.group->setExclusive(false);
                    for (QAbstractButton* button : bound.group->buttons())
                        button->setChecked(false);
                    bound.group->setExclusive(true);
                } else if (QAbstractButton* button = bound.group->button(value)) {
                    button->setChecked(true);
                }
            } else if (auto* combo = qobject_cast<QComboBox*>(bound.control)) {
                // A value of -1 leaves the list with no entry chosen.
                combo->setCurrentIndex(value);
            } else if (auto* spin = qobject_cast<QSpinBox*>(bound.control)) {
                // edit calls this method after each valid keystroke, so an equal value is skipped
                // to leave the text and cursor of a field being typed in undisturbed.
                if (spin->value() != value) spin->setValue(value);
            } else if (auto* bar = qobject_cast<QSlider*>(bound.control)) {
                bar->setValue(value);
            } else if (auto* check = qobject_cast<QCheckBox*>(bound.control)) {
                check->setChecked(value != 0);
            }
        }
        // Asked again on each pass, since an edit to one setting may enable or disable the control
        // of another.
        const bool enabled = m_model->controlEnabled(bound.id);
        bound.control->setEnabled(enabled);
        if (bound.follower != nullptr) bound.follower->setEnabled(enabled);
    }
    // ToneKeyChange and the instrument's name.
    m_key_cyc->setText(QString::fromStdString(KeyCycText(m_model->value(S::ToneKey))));
    const int toneNo = m_model->value(S::ToneNo);
    // The value indexes the name table directly, so anything outside 0 to kGMNameCount - 1 shows
    // an empty label instead of reading past the table.
    m_tone_name->setText(toneNo >= 0 && toneNo < kGMNameCount ? qs(GMNames[toneNo]) : QString());
    showFont();
    m_extensions->showModel();
}

QFont TEnv::displayFont() const {
    QFont font(QString::fromStdString(m_model->text(S::FonName)));
    // setPointSize refuses zero and negative sizes, so a stored size below 1 becomes 1.
    font.setPointSize(std::max(1, m_model->value(S::FonSize)));
    font.setBold(m_model->value(S::FonBold) != 0);
    font.setItalic(m_model->value(S::FonItalic) != 0);
    return font;
}

void TEnv::showFont() {
    m_font_sample->setFont(displayFont());
}

// The way from the number, choice and check controls into the model. The whole form is repainted,
// not just the one control, because the model may react by changing other values.
void TEnv::edit(SettingId id, int value) {
    m_model->setValue(id, value);
    showModel();
}

// --- Handlers ----------------------------------------------------------------------------------

void TEnv::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Going on here would renew the snapshot in the middle of editing, and cancelling could no
    // longer undo what came before.
    if (event->spontaneous()) return; // a window restored, not a showing of the dialog
    // FormShow: the first showing lets the instrument field take its number, then the snapshot.
    m_model->dialogShown();
    showModel();
}

bool TEnv::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_data_dir && event->type() == QEvent::FocusOut) {
        // DataDirExit: a trailing "/" and the existence check.
        m_model->DataDirExit();
        showModel();
    }
    // The event is passed on and not swallowed, so the field still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TEnv::chooseFolder() {
    const std::optional<QString> folder =
        m_prompts->chooseFolder(this, QString::fromStdString(m_model->text(S::DataDir)));
    // No folder means the chooser was cancelled; the model keeps its folder.
    if (!folder) return;
    m_model->DirectoryListBox1Change(folder->toStdString());
    showModel();
}

void TEnv::FonChgBtnClick() {
    // The sample keeps its font unless the user confirms a new one.
    const std::optional<QFont> chosen = m_prompts->chooseFont(this, displayFont());
    if (!chosen) return;
    // The parts are written straight to the model and repainted once at the end. Going through
    // edit would repaint after each value, with the font half changed.
    m_model->setText(S::FonName, chosen->family().toStdString());
    // A font sized in pixels has no point size: the sample keeps its own.
    if (chosen->pointSize() > 0) m_model->setValue(S::FonSize, chosen->pointSize());
    m_model->setValue(S::FonBold, chosen->bold() ? 1 : 0);
    m_model->setValue(S::FonItalic, chosen->italic() ? 1 : 0);
    showModel();
    // Sends the font rebuilt from the model, not the one chosen, so a size kept from before is
    // included.
    emit memoFontChosen(displayFont());
}

QMessageBox::StandardButton TEnv::confirm(const char* text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::Icon icon) {
    return m_prompts->confirm(this, QString::fromUtf8(text), buttons, icon);
}

// Writes the model to the settings file and lets m_messages carry any message. The snapshot is
// left as it is; moving it is up to the callers.
bool TEnv::save() {
    ConfigFileStore store(m_store_file);
    return SaveSettings(*m_model, store, *m_messages);
}

// Saves without asking. Moving the snapshot after success means the saved state no longer counts
// as a change; after a failure it still does.
bool TEnv::saveSettings() {
    if (!save()) return false;
    m_model->SnapSettings();
    return true;
}

void TEnv::SaveBtnClick() {
    if (confirm("設定を保存しますか？", QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Question) != QMessageBox::Yes)
        return;
    // A failed save keeps the old snapshot, so closing still offers to save.
    if (save()) m_model->SnapSettings();
}

// Works in two steps. With changes pending it first asks whether to drop them, and any answer but
// Yes leaves the dialog open with the edits intact. Only then does it take the common closing
// path.
void TEnv::CanBtnClick() {
    if (m_model->SettingsChanged()) {
        if (confirm("今回の設定をキャンセルしますか？", QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Warning) != QMessageBox::Yes)
            return;
        // The model goes back to the last snapshot, which is the state at the last successful save
        // with the save button if there was one since the dialog opened. The repaint is needed
        // because the controls still show the dropped edits.
        m_model->RestoreSettings();
        showModel();
    }
    // Calls the base class's done, which ends the exec loop, so the reject override is not entered
    // again.
    if (FormClose()) QDialog::done(Rejected);
}

// Tells whether the dialog may close. With no change it asks nothing. Yes closes only if the save
// succeeds; No closes and leaves the edits in the model, though not in the file; Cancel, or
// dismissing the question, keeps the dialog open.
bool TEnv::FormClose() {
    if (!m_model->SettingsChanged()) return true;
    switch (confirm("変更されています。保存しますか？",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QMessageBox::Question)) {
    case QMessageBox::Yes:
        // A failed save keeps the dialog open: the user has just been told.
        return save();
    case QMessageBox::No: return true;
    default: return false;
    }
}

// OK asks about saving as well. When FormClose says no, done is not called and the modal loop
// simply goes on.
void TEnv::accept() {
    if (FormClose()) QDialog::done(Accepted);
}

// QDialog also calls reject for Esc, so that key gets the same questions as the cancel button.
void TEnv::reject() {
    CanBtnClick();
}

void TEnv::closeEvent(QCloseEvent* event) {
    // The close box runs the closing prompt only; done() hides the dialog.
    event->ignore();
    // Unlike the cancel button, the close box does not offer to restore the snapshot; it goes
    // straight to the question about saving.
    if (FormClose()) QDialog::done(Rejected);
}

void TEnv::TestBtnClick() {
    // Without a practice host there is nothing to play through, so the button does nothing.
    if (m_host == nullptr) return;
    // The one tone stream serves one practice: a practice of the main window goes first.
    if (m_host->running()) {
        m_messages->showMessage(kOnePracticeAtATime);
        return;
    }
    // The test plays at the initial speed, which the practice takes from the main window's speed.
    m_model->setValue(S::ToneSpdExe, m_model->value(S::ToneSpd));
    // The lambda runs when the practice ends and reads the measured time from the host, so the
    // dialog and the host must both outlive the test.
    if (!m_host->startPractice(kModeSpeedTest, [this] { ShowTestResult(m_host->MeasuredMs()); }))
        return;
    // Reached only after a successful start, so a refused one leaves the button usable.
    // ShowTestResult enables it again.
    m_test_btn->setEnabled(false);
}

void TEnv::ShowTestResult(int measured_ms) {
    m_real_spd->setText(QString::fromStdString(TestResultText(measured_ms)));
    m_test_btn->setEnabled(true);
}

} // namespace tavy
