/*
 * Builds the main window in code, turns clicks and keys into practice sessions, and shows what a
 * session reports. The constructor leaves the settings, the practice host and the key filter to
 * attach(), without which no practice can start. A start loads or collects the text, chooses a
 * session mode and gives the host ThreadDone() to call at the end, which puts the controls back.
 * The enabled state of the Start and Stop buttons is the shared record of whether a practice runs.
 * Closing during a practice stops it first and closes again once it has ended.
 */
#include "ui/t_main.h"

#include "history/history_writer.h"
#include "host/practice_channel.h"
#include "platform/cp932_codec.h"
#include "practice/practice_memo.h"
#include "practice/practice_text.h"
#include "practice/tone_thread.h"
#include "settings/settings_model.h"
#include "sound/gm_names.h"
#include "ui/gui_practice_host.h"
#include "ui/key_filter.h"
#include "ui/practice_history.h"
#include "ui/program_identity.h"
#include "ui/radio_group.h"
#include "ui/statistics_window.h"
#include "ui/t_about_box.h"
#include "ui/t_edit_file.h"
#include "ui/t_env.h"
#include "ui/timing_strip.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>

namespace tavy {

namespace {

// Minimum widths in pixels; the last panel also takes the spare width of the bar.
constexpr int kStatusPanelWidths[6] = {260, 150, 100, 60, 100, 50};
// Ten pixels less than panel 0's minimum width, so a shortened path fits inside the panel's frame.
constexpr int kPathPanelTextWidth = 250;
// The box starts with 13 sample names, so two new names fit before the last entry is dropped.
constexpr int kMaxRecentFiles = 15;
// While the practice's key queue is full, the waiting keys are offered again this often.
constexpr int kKeyRetryMs = 20;

// The first entries of the data-file box; AddRecentFile() pushes them down and finally out as
// other names are used.
const QStringList kSampleFiles{"SAMPLE1.TVY",  "SAMPLE2.TVY",  "SAMPLE3.TVY",  "SAMPLE4.TVY",
                               "SAMPLE5.TVY",  "SAMPLE6.TVY",  "SAMPLE7.TVY",  "SAMPLE8.TVY",
                               "FILE_RND.TVY", "WORD_RND.TVY", "CHAR_RND.TVY", "CHAR2RND.TVY",
                               "LINE_RND.TVY"};

// The length is passed explicitly because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The logo: a click shows the version dialog.
class LogoLabel final : public QLabel {
public:
    LogoLabel(std::function<void()> clicked, QWidget* parent)
        : QLabel(parent), m_clicked(std::move(clicked)) {}

protected:
    // Acts on release, and only inside the label, so dragging off the logo before letting go
    // cancels the click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

// The button shows only an icon, so the hint also serves as its accessible name. It refuses focus
// so that a click does not take the keyboard away from the memo.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& hint, const char* icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1").arg(QLatin1String(icon))));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    return box;
}

} // namespace

// Shown when a mode group changes during a practice. The running session keeps m_SessionMode,
// because StartBtnClick() reads the groups only at a start.
const char* const TMain::kModeChangeMessage =
    "練習実行中はモード変更は受け付けられません\n変更は次の練習開始時から有効となります";

// Runs before any settings or host exist, so handlers connected here must cope with null m_host,
// m_Env and m_AboutBox until attach() has run.
TMain::TMain(QWidget* parent) : QMainWindow(parent), m_messages(this) {
    setObjectName("Main");
    // FormCreate: the caption; SessionMode is -1 from construction.
    setWindowTitle(
        QStringLiteral("%1 %2").arg(QLatin1String(kProgramTitle), QLatin1String(kProgramRevision)));
    QFont form_font(QStringLiteral("ＭＳ Ｐゴシック"));
    form_font.setPixelSize(12);
    setFont(form_font);

    buildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildCoolBar());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_Memo = new QPlainTextEdit(central);
    m_Memo->setObjectName("Memo");
    m_Memo->setAccessibleName(QStringLiteral("練習画面"));
    // Typed keys never edit the memo; text enters it through WMShowChar() and addMemoLine(). This
    // call picks interaction flags of its own, so the explicit flags must be set after it.
    m_Memo->setReadOnly(true);
    // The caret shows where the next character goes, as in an edit control.
    m_Memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* memo_column = new QVBoxLayout;
    memo_column->setContentsMargins(0, 0, 0, 0);
    memo_column->setSpacing(0);
    memo_column->addWidget(m_Memo, 1);
    m_TimingStrip = new TimingStrip(central);
    m_History = new PracticeHistory(this);
    memo_column->addWidget(m_TimingStrip);
    body->addLayout(memo_column, 1);
    buildCopyBox(*body);
    body->addWidget(buildRightPanel());
    layout->addLayout(body, 1);
    setCentralWidget(central);
    buildStatusBar();
    // The keyboard's way through the window: the speed first, then the file, the memo, the
    // practice controls top to bottom.
    QWidget* order[] = {m_ToneSpdExe, m_DataFile, m_Memo,  m_SMode, m_RMode,    m_LMode,  m_NMode,
                        m_XMode,      m_YMode,    m_JMode, m_AMode, m_StartBtn, m_StopBtn};
    // Each step links one widget to its predecessor, so the 13 widgets need 12 links and the loop
    // starts at 1.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_ToneSpdExe->setFocus();

    // The timer is a member and is destroyed before the base class deletes its children, so having
    // a parent does not delete it twice.
    m_Timer.setParent(this);
    m_Timer.setObjectName("Timer");
    m_Timer.setInterval(1000);
    connect(&m_Timer, &QTimer::timeout, this, &TMain::TimerTimer);
    // Single shot: flushKeys() starts it again for as long as the practice refuses a key, so
    // nothing ticks while no key waits.
    m_keyRetry.setSingleShot(true);
    m_keyRetry.setInterval(kKeyRetryMs);
    connect(&m_keyRetry, &QTimer::timeout, this, &TMain::flushKeys);
    connectFileCommands();

    resize(634, 478);
}

TMain::~TMain() {
    releasePractice();
}

// The order matters. The key filter uses the host's keyboard, so it leaves the application and
// goes first. m_closing is set before the host is destroyed, so that a message arriving meanwhile
// goes to std::cerr instead of opening a box. The history is closed last.
void TMain::releasePractice() {
    if (m_keys) qApp->removeEventFilter(m_keys.get());
    m_keys.reset();
    m_closing = true;
    m_host.reset();
    closeHistory();
}

void TMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    bar->setNativeMenuBar(false); // the menu bar must stay ours, so a practice can silence it

    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName("File1");
    m_MNFileSel = menuItem(file, "MNFileSel", QStringLiteral("データファイル選択(&O)"));
    m_MNFileView = menuItem(file, "MNFileView", QStringLiteral("データファイル閲覧(&V)"));
    m_MNFileEdit = menuItem(file, "MNFileEdit", QStringLiteral("データファイル編集(&E)"));
    file->addSeparator()->setObjectName("N4");
    m_MNDispClear = menuItem(file, "MNDispClear", QStringLiteral("練習画面クリア"));
    m_MNFileSave = menuItem(file, "MNFileSave", QStringLiteral("練習画面ファイル保存(&S)"));
    file->addSeparator()->setObjectName("N2");
    m_MNExit = menuItem(file, "MNExit", QStringLiteral("終了(&X)"));
    connect(m_MNExit, &QAction::triggered, this, &TMain::MNExitClick);

    QMenu* exec = bar->addMenu(QStringLiteral("実行(&X)"));
    exec->setObjectName("MNExec");
    m_MNStart = menuItem(exec, "MNStart", QStringLiteral("スタート(&S)"));
    m_MNStop = menuItem(exec, "MNStop", QStringLiteral("ストップ(&A)"));
    m_MNPause = menuItem(exec, "MNPause", QStringLiteral("一時停止(&P)"));
    m_MNRetry = menuItem(exec, "MNRetry", QStringLiteral("リピート(&R)"));
    // The window starts idle; setRunningControls(), setPauseControls() and setRetryEnabled() later
    // switch these items together with their buttons.
    m_MNStop->setEnabled(false);
    m_MNPause->setEnabled(false);
    m_MNRetry->setEnabled(false);
    // The lambda is needed because triggered carries a checked flag, which a direct connection
    // would pass on as `repeat`.
    connect(m_MNStart, &QAction::triggered, this, [this] { StartBtnClick(false); });
    connect(m_MNStop, &QAction::triggered, this, &TMain::StopBtnClick);
    connect(m_MNPause, &QAction::triggered, this, &TMain::ToolPauseClick);
    connect(m_MNRetry, &QAction::triggered, this, [this] { StartBtnClick(true); });
    exec->addSeparator()->setObjectName("NStatistics");
    connect(menuItem(exec, "MNStatistics", QStringLiteral("練習の統計(&T)...")),
            &QAction::triggered, this, [this] { StatisticsWindow::showFor(this); });

    m_MNEnv = bar->addAction(QStringLiteral("環境(&E)"));
    m_MNEnv->setObjectName("MNEnv");
    connect(m_MNEnv, &QAction::triggered, this, &TMain::MNEnvClick);

    QMenu* help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName("Help1");
    m_MNDocDisp = menuItem(help, "MNDocDisp", QStringLiteral("ﾄﾞｷｭﾒﾝﾄの表示"));
    m_MNRevDisp = menuItem(help, "MNRevDisp", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報..."));
    help->addSeparator()->setObjectName("N3");
    m_HomePageDisp = menuItem(help, "HomePageDisp", QStringLiteral("TESSILホームページ"));
    connect(m_MNRevDisp, &QAction::triggered, this, &TMain::MNRevDispClick);
}

// Lays the bands out in a grid of two rows: the toolbar and the speed share the first, and the
// file box spans the remaining three columns of the second.
QWidget* TMain::buildCoolBar() {
    auto* cool = new QWidget(this);
    cool->setObjectName("CoolBar1");
    auto* grid = new QGridLayout(cool);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);

    auto band = [cool](const QString& text) {
        auto* label = new QLabel(text, cool);
        label->setAccessibleName(text);
        return label;
    };

    // Band "操作": the toolbar.
    auto* tools = new QToolBar(cool);
    tools->setObjectName("ToolBar1");
    tools->setAccessibleName(QStringLiteral("操作"));
    tools->setIconSize(QSize(16, 16));
    tools->setMovable(false);
    tools->setFloatable(false);
    tools->setMinimumHeight(24);
    m_ToolFileOpen = toolButton(tools, "ToolFileOpen", QStringLiteral("ﾌｧｲﾙ選択"), "file_open.svg");
    m_ToolFileView = toolButton(tools, "ToolFileView", QStringLiteral("ﾌｧｲﾙ閲覧"), "file_view.svg");
    m_ToolEdit = toolButton(tools, "ToolEdit", QStringLiteral("ﾌｧｲﾙ編集"), "file_edit.svg");
    auto* gap = new QWidget(tools);
    gap->setObjectName("ToolButton1");
    gap->setFixedWidth(8);
    tools->addWidget(gap);
    m_ToolStart = toolButton(tools, "ToolStart", QStringLiteral("スタート"), "start.svg");
    m_ToolStop = toolButton(tools, "ToolStop", QStringLiteral("ストップ"), "stop.svg");
    m_ToolPause = toolButton(tools, "ToolPause", QStringLiteral("一時停止"), "pause.svg");
    m_ToolRetry = toolButton(tools, "ToolRetry", QStringLiteral("リピート"), "repeat.svg");
    // Start and Stop are never disabled: their pressed look marks the state.
    m_ToolStart->setCheckable(true);
    m_ToolStop->setCheckable(true);
    m_ToolPause->setCheckable(true);
    m_ToolPause->setEnabled(false);
    m_ToolRetry->setEnabled(false);
    // The click has already toggled the button, so its look is set again from the real state. It
    // pops out when the start was refused, for example because the file did not load, and stays
    // pressed when a practice was already running.
    connect(m_ToolStart, &QToolButton::clicked, this, [this] {
        StartBtnClick(false);
        m_ToolStart->setChecked(practiceRunning());
    });
    // StopBtnClick() only asks for the end. m_toolStopDown is false from the start of a practice
    // until ThreadDone(), so the button looks pressed only once the practice is really over.
    connect(m_ToolStop, &QToolButton::clicked, this, [this] {
        StopBtnClick();
        m_ToolStop->setChecked(m_toolStopDown);
    });
    connect(m_ToolPause, &QToolButton::clicked, this, &TMain::ToolPauseClick);
    connect(m_ToolRetry, &QToolButton::clicked, this, [this] { StartBtnClick(true); });

    // Band "速度": the speed box.
    auto* panel1 = new QWidget(cool);
    panel1->setObjectName("Panel1");
    auto* speed = new QHBoxLayout(panel1);
    speed->setContentsMargins(0, 0, 0, 0);
    m_ToneSpdExe = new QSpinBox(panel1);
    m_ToneSpdExe->setObjectName("ToneSpdExe");
    m_ToneSpdExe->setAccessibleName(QStringLiteral("速度"));
    // The box clamps what setValue() gives it: a speed of 600 taken from the settings would become
    // 500.
    m_ToneSpdExe->setRange(5, 500);
    m_ToneSpdExe->setValue(50);
    m_ToneSpdExe->setWrapping(false);
    m_ToneSpdExe->findChild<QLineEdit*>()->setObjectName("ToneSpdExeTxt");
    speed->addWidget(m_ToneSpdExe);
    auto* unit = new QLabel(QStringLiteral("字/分"), panel1);
    unit->setAccessibleName(QStringLiteral("字/分"));
    speed->addWidget(unit);
    speed->addStretch(1);

    // Band "ﾌｧｲﾙ": the data-file box.
    m_DataFile = new QComboBox(cool);
    m_DataFile->setObjectName("DataFile");
    m_DataFile->setAccessibleName(QStringLiteral("データファイル"));
    m_DataFile->setEditable(true);
    // Pressing Enter in the box adds no entry; a name joins the list through AddRecentFile() after
    // its file has loaded.
    m_DataFile->setInsertPolicy(QComboBox::NoInsert);
    m_DataFile->setMinimumHeight(20);
    m_DataFile->addItems(kSampleFiles);
    // Adding items to an empty box selects the first one, so the selection and the text are
    // cleared to start with no file chosen.
    m_DataFile->setCurrentIndex(-1);
    m_DataFile->setEditText(QString());

    grid->addWidget(band(QStringLiteral("操作")), 0, 0);
    grid->addWidget(tools, 0, 1);
    grid->addWidget(band(QStringLiteral("速度")), 0, 2);
    grid->addWidget(panel1, 0, 3);
    grid->addWidget(band(QStringLiteral("ﾌｧｲﾙ")), 1, 0);
    grid->addWidget(m_DataFile, 1, 1, 1, 3);
    // The stretch factors share out spare width about 3 to 1: of 620 extra pixels, 463 go to the
    // toolbar's column and 157 to the speed's.
    grid->setColumnStretch(1, 463);
    grid->setColumnStretch(3, 157);
    return cool;
}

// The initial choices made here reach the settings model later, when mirrorControls() copies each
// control.
QWidget* TMain::buildRightPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel2");
    panel->setMinimumWidth(161);
    panel->setMaximumWidth(200);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto* logo = new LogoLabel([this] { MNRevDispClick(); }, panel);
    logo->setObjectName("Logo");
    logo->setAccessibleName(QLatin1String(kProgramTitle));
    logo->setFixedSize(129, 33);
    m_Logo = logo;
    layout->addWidget(m_Logo);

    m_SMode = new RadioGroup(QStringLiteral("練習モード"),
                             {QStringLiteral("受信"), QStringLiteral("送信")}, 2, panel);
    m_SMode->setObjectName("SMode");
    m_SMode->setAccessibleName(QStringLiteral("練習モード"));
    // Index 0 is receiving and 1 is sending; StartBtnClick() and SModeClick() test for 1.
    m_SMode->setItemIndex(0);
    layout->addWidget(m_SMode);

    // The order of the captions is a rule, because StartBtnClick() uses the index as the session
    // mode. Entries 0 and 1 work with the number, ヰヱ and symbol boxes, 2 is keyboard input, and
    // those from 3 on read the data file. A new entry in the middle would shift all these tests.
    m_RMode = new RadioGroup(QStringLiteral("受信練習"),
                             {QStringLiteral("耳慣らし"), QStringLiteral("乱数暗文"),
                              QStringLiteral("キーボード入力"), QStringLiteral("テキストファイル"),
                              QStringLiteral("ファイルランダム"), QStringLiteral("ワードランダム"),
                              QStringLiteral("文字ランダム"), QStringLiteral("行ランダム")},
                             1, panel);
    m_RMode->setObjectName("RMode");
    m_RMode->setAccessibleName(QStringLiteral("受信練習"));
    m_RMode->setItemIndex(1);
    layout->addWidget(m_RMode);

    auto* checks = new QGridLayout;
    m_LMode = checkBox(panel, "LMode", QStringLiteral("ループ"));
    m_NMode = checkBox(panel, "NMode", QStringLiteral("数字含む"));
    m_XMode = checkBox(panel, "XMode", QStringLiteral("ヰヱ含む"));
    m_YMode = checkBox(panel, "YMode", QStringLiteral("記号含む"));
    checks->addWidget(m_LMode, 0, 0);
    checks->addWidget(m_NMode, 0, 1);
    checks->addWidget(m_XMode, 1, 0);
    checks->addWidget(m_YMode, 1, 1);
    layout->addLayout(checks);

    m_JMode = new RadioGroup(QStringLiteral("欧文／和文"),
                             {QStringLiteral("欧文"), QStringLiteral("和文")}, 2, panel);
    m_JMode->setObjectName("JMode");
    m_JMode->setAccessibleName(QStringLiteral("欧文／和文"));
    m_JMode->setItemIndex(0);
    layout->addWidget(m_JMode);
    m_AMode = checkBox(panel, "AMode", QStringLiteral("自動"));
    m_AMode->setChecked(true);
    layout->addWidget(m_AMode);

    m_StartBtn = new QPushButton(QIcon(QStringLiteral(":/icons/start.svg")),
                                 QStringLiteral("スタート"), panel);
    m_StartBtn->setObjectName("StartBtn");
    m_StartBtn->setAccessibleName(QStringLiteral("スタート"));
    m_StopBtn = new QPushButton(QIcon(QStringLiteral(":/icons/stop.svg")),
                                QStringLiteral("ストップ"), panel);
    m_StopBtn->setObjectName("StopBtn");
    m_StopBtn->setAccessibleName(QStringLiteral("ストップ"));
    // Start enabled with Stop disabled is the idle state that practiceRunning() and FormKeyDown()
    // rely on.
    m_StopBtn->setEnabled(false);
    layout->addWidget(m_StartBtn);
    layout->addWidget(m_StopBtn);
    layout->addStretch(1);
    connect(m_StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(false); });
    connect(m_StopBtn, &QPushButton::clicked, this, &TMain::StopBtnClick);
    // Connected only now, when the check boxes that RModeClick() and SModeClick() enable or
    // disable exist.
    connect(m_RMode, &RadioGroup::changed, this, &TMain::RModeClick);
    connect(m_SMode, &RadioGroup::changed, this, &TMain::SModeClick);
    return panel;
}

// The code below addresses the panels by number: 0 holds the file path, 1 the sound, 2 the elapsed
// time, 3 the character count and 4 the alphabet.
void TMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("Status");
    bar->setAccessibleName(QStringLiteral("ステータスバー"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setMinimumWidth(kStatusPanelWidths[i]);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label, i == 5 ? 1 : 0);
        m_Status[i] = label;
    }
    m_Status[1]->setText(QStringLiteral("音色："));
    m_Status[2]->setText(QStringLiteral("経過："));
}

// Keeps plain pointers and references to its arguments, which must therefore outlive their use
// here. The host needs m_settings, and mirrorControls() and the key filter need what is set before
// them, so the order is fixed.
void TMain::attach(TEnv& env, TEditFile& edit_file, TAboutBox& about_box, EventWriter& events) {
    m_Env = &env;
    m_EditFile = &edit_file;
    m_AboutBox = &about_box;
    m_settings = &env.model();
    m_host = std::make_unique<GuiPracticeHost>(*m_settings, edit_file.text(), *this, events);
    // The dialog stores only a pointer; this window owns the host and destroys it in
    // releasePractice().
    env.setPracticeHost(*m_host);
    // A close that waited for the practice (the dialog's speed test included) goes on at its end.
    connect(m_host.get(), &GuiPracticeHost::practiceEnded, this, [this] {
        if (m_closing) close();
    });
    // The practice display shows the environment's font, and a newly chosen one at once.
    m_Memo->setFont(env.displayFont());
    connect(&env, &TEnv::memoFontChosen, m_Memo, &QPlainTextEdit::setFont);
    mirrorControls();
    m_keys = std::make_unique<KeyFilter>(*this, m_host->keyboard());
    // Installed on the application, so the filter sees keys whichever widget has the focus.
    qApp->installEventFilter(m_keys.get());
    showExtensions();
}

void TMain::setDataFileText(const QString& name) {
    m_commandLineFile = name;
}

// Makes the model follow the window. Each control's present value is written first, replacing what
// the model held, and later changes follow through signals. Nothing here carries a change of the
// model back to the controls.
void TMain::mirrorControls() {
    SettingsModel& model = *m_settings;
    // The inner lambda outlives this call, so it takes `id` by value; the model is captured by
    // reference and must exist as long as the connection.
    auto mirrorGroup = [&model, this](RadioGroup* group, SettingId id) {
        model.setValue(id, group->itemIndex());
        connect(group, &RadioGroup::changed, this,
                [&model, id](int index) { model.setValue(id, index); });
    };
    auto mirrorCheck = [&model, this](QCheckBox* box, SettingId id) {
        model.setValue(id, box->isChecked() ? 1 : 0);
        connect(box, &QCheckBox::toggled, this,
                [&model, id](bool on) { model.setValue(id, on ? 1 : 0); });
    };
    // ToneSpdExe is the speed set in this window. The dialog's ToneSpd is a separate setting that
    // MNEnvClick() copies into the box, from where it arrives here.
    model.setValue(SettingId::ToneSpdExe, m_ToneSpdExe->value());
    connect(m_ToneSpdExe, &QSpinBox::valueChanged, this,
            [&model](int value) { model.setValue(SettingId::ToneSpdExe, value); });
    mirrorGroup(m_SMode, SettingId::SMode);
    mirrorGroup(m_RMode, SettingId::RMode);
    mirrorGroup(m_JMode, SettingId::JMode);
    mirrorCheck(m_LMode, SettingId::LMode);
    mirrorCheck(m_NMode, SettingId::NMode);
    mirrorCheck(m_XMode, SettingId::XMode);
    mirrorCheck(m_YMode, SettingId::YMode);
    mirrorCheck(m_AMode, SettingId::AMode);
    model.setText(SettingId::DataFile, m_DataFile->currentText().toStdString());
    // editTextChanged covers typing, choosing an entry and setEditText(), so the model also learns
    // of names set by code.
    connect(m_DataFile, &QComboBox::editTextChanged, this, [&model](const QString& text) {
        model.setText(SettingId::DataFile, text.toStdString());
    });
}

// True only for a practice started from this window. The dialog's speed test leaves these buttons
// alone, so it shows only in m_host->running().
bool TMain::practiceRunning() const {
    return !m_StartBtn->isEnabled() && m_StopBtn->isEnabled();
}

// The index is not checked: `panel` must be 0 to 5.
QString TMain::statusText(int panel) const {
    return m_Status[panel]->text();
}

// Also passes the text on to the host's practice channel, which setStatusPanel() does not do.
// Before attach() only the label changes.
void TMain::setPanel(int panel, const QString& text) {
    m_Status[panel]->setText(text);
    if (m_host) m_host->practiceChannel().windowStatus(panel, text.toStdString());
}

// An empty last block is not counted as a line. "A\nB\n" has three blocks and gives 2, "A\nB" also
// gives 2, and an empty memo has one block and gives 0.
int TMain::memoLineCount() const {
    const QTextDocument* doc = m_Memo->document();
    const int blocks = doc->blockCount();
    return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TMain::setRunningControls(bool running) {
    m_StartBtn->setEnabled(!running);
    m_MNStart->setEnabled(!running);
    m_ToolStart->setChecked(running);
    m_StopBtn->setEnabled(running);
    m_MNStop->setEnabled(running);
}

// The menu item follows the enabled state only; the pressed look belongs to the tool button.
void TMain::setPauseControls(bool enabled, bool down) {
    m_ToolPause->setEnabled(enabled);
    m_MNPause->setEnabled(enabled);
    m_ToolPause->setChecked(down);
}

void TMain::setRetryEnabled(bool enabled) {
    m_ToolRetry->setEnabled(enabled);
    m_MNRetry->setEnabled(enabled);
}

// For "/home/user/data/A.TVY" the tries are "/.../user/data/A.TVY", "/.../data/A.TVY" and
// "/.../A.TVY", and the first that fits is returned. A relative path has no empty first part, so
// its dots come at the very front.
QString TMain::shortenedPath(const QString& path) const {
    // Leading folders give way to "..." until the path fits; the file name always stays.
    const QFontMetrics metrics(m_Status[0]->font());
    if (metrics.horizontalAdvance(path) <= kPathPanelTextWidth) return path;
    QStringList parts = path.split(QLatin1Char('/'));
    const int first = parts.value(0).isEmpty() ? 1 : 0; // keep the root of an absolute path
    while (parts.size() - first > 1) {
        parts.removeAt(first);
        QStringList shown = parts;
        shown.insert(first, QStringLiteral("..."));
        const QString candidate = shown.join(QLatin1Char('/'));
        if (metrics.horizontalAdvance(candidate) <= kPathPanelTextWidth) return candidate;
    }
    // Reached when even the dots and the file name are too wide; cutting from the left keeps the
    // end of the path.
    return metrics.elidedText(path, Qt::ElideLeft, kPathPanelTextWidth);
}

// The checks and the file loading come first, so a refused start leaves the running state and the
// repeat range untouched. After that the session mode is chosen, the host is started and the
// controls are switched to running.
void TMain::StartBtnClick(bool repeat) {
    if (!m_StartBtn->isEnabled() || !m_host) return;
    // The environment dialog's speed test holds the one tone stream.
    if (m_host->running()) {
        showMessage(kOnePracticeAtATime, {});
        return;
    }

    // The index decides whatever SMode holds, so a sending practice with such an entry selected
    // loads the file too.
    if (m_RMode->itemIndex() >= 3) {
        const QString name = m_DataFile->currentText();
        if (m_EditFile->LoadPractice(name.toStdString()) < 0) return;
        // A file may bring its own mode. The group must change before m_SessionMode is read from
        // it below.
        if (m_EditFile->FileMode() > 0) m_RMode->setItemIndex(m_EditFile->FileMode());
        AddRecentFile(name);
        setPanel(0, shortenedPath(QString::fromStdString(m_EditFile->text().path())));
    }

    if (m_SMode->itemIndex() == 1) {
        m_SessionMode = kModeSendPractice;
        setRetryEnabled(false);
    } else {
        m_RepeatFrom = m_RepeatTo;
        m_RepeatTo = memoLineCount();
        if (m_RepeatFrom > m_RepeatTo) m_RepeatFrom = m_RepeatTo;
        if (repeat) {
            std::vector<std::string> lines;
            const QTextDocument* doc = m_Memo->document();
            // The practice text takes CP932 lines; a line that cannot be encoded becomes an empty
            // one.
            for (int i = m_RepeatFrom; i < m_RepeatTo; ++i)
                lines.push_back(
                    encodeCp932(doc->findBlockByNumber(i).text().toStdString()).value_or(""));
            // This is the text object given to the host in attach(); the lines collected from the
            // memo replace its former content.
            PracticeText& text = m_EditFile->text();
            text.replaceAll(std::move(lines));
            text.TrimBlankLines();
            m_SessionMode = kModeRepeat;
            // If the box was checked, its toggled signal also writes 0 to the model, and does so
            // before the practice starts.
            m_LMode->setChecked(false);
        } else {
            m_SessionMode = m_RMode->itemIndex();
            setRetryEnabled(true);
        }
    }

    prepareCopyAndLesson();
    m_host->startPractice(m_SessionMode, [this] { ThreadDone(); });
    setRunningControls(true);
    // A new practice starts unpaused and with Stop released, whatever the last one left behind.
    m_toolStopDown = false;
    m_ToolStop->setChecked(false);
    m_Paused = false;
    m_host->setPaused(false);
    setPauseControls(true, false);

    // The bare label stands until the first tick of the timer, a second later.
    setPanel(2, QStringLiteral("経過："));
    setPanel(3, QString());
    m_CharCount = 0;
    // A steady clock is immune to changes of the system time. Pausing does not move this start, so
    // the elapsed time includes pauses.
    m_StartTime = std::chrono::steady_clock::now();
    m_Timer.start();
    m_Memo->setFocus();
    focusCopyBox();
    // The filter is told after the buttons have changed, so practiceRunning() already gives the
    // new state.
    if (m_keys) m_keys->practiceStateChanged();
}

// Only asks the practice to end. The controls stay in their running state until ThreadDone()
// switches them back.
void TMain::StopBtnClick() {
    if (m_StartBtn->isEnabled() || !m_host) return;
    // The ending practice waits for the keying timer to take its last entry, which a paused
    // timer never does: the pause goes first.
    m_Paused = false;
    m_host->setPaused(false);
    setPauseControls(false, false);
    m_host->Terminate();
}

// Serves both the menu item and the tool button. The look is set from m_Paused, so the button is
// also right when the menu was used.
void TMain::ToolPauseClick() {
    if (!m_host) return;
    m_Paused = !m_Paused;
    m_host->setPaused(m_Paused);
    m_ToolPause->setChecked(m_Paused);
}

// Called by the host when a practice started here has ended, whether it was stopped or ran out.
void TMain::ThreadDone() {
    setRunningControls(false);
    m_toolStopDown = true;
    m_ToolStop->setChecked(true);
    m_Timer.stop();
    copyPracticeEnded();
    // Only the path and the alphabet are cleared; the elapsed time and the character count stay
    // readable until the next start.
    setPanel(0, QString());
    setPanel(4, QString());
    m_SessionMode = -1;
    // Keys still waiting belong to the ended practice and must not reach the next one.
    m_pendingKeys.clear();
    m_keyRetry.stop();
    if (m_keys) m_keys->practiceStateChanged();
}

void TMain::RModeClick() {
    // Only entries 0 and 1 use the three boxes, so they are greyed for keyboard input and the file
    // modes.
    const bool simple = m_RMode->itemIndex() < 2;
    m_NMode->setEnabled(simple);
    m_XMode->setEnabled(simple);
    m_YMode->setEnabled(simple);
    if (practiceRunning()) showMessage(kModeChangeMessage, {});
}

void TMain::SModeClick() {
    const bool receive = m_SMode->itemIndex() != 1;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_RMode, m_LMode, m_NMode, m_XMode, m_YMode})
        control->setEnabled(receive);
    if (practiceRunning()) showMessage(kModeChangeMessage, {});
}

// For 3725 seconds the minutes are 62 % 60 = 2 and the seconds 5, padded to two digits: "経過： 2分
// 05秒".
QString TMain::elapsedText(std::int64_t seconds) {
    const std::int64_t minutes = (seconds / 60) % 60; // the pattern has no hour field
    return QStringLiteral("経過： %1分 %2秒")
        .arg(minutes)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Computed from the start time rather than by counting ticks, so late or missed ticks do not add
// up to an error.
void TMain::TimerTimer() {
    const auto elapsed = std::chrono::steady_clock::now() - m_StartTime;
    setPanel(2, elapsedText(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
}

void TMain::MNEnvClick() {
    if (!m_Env) return;
    m_Env->ShowModal();
    // Done however the dialog was closed, so the stored speed replaces one set in this window. A
    // changed value reaches ToneSpdExe in the model through the box's signal.
    m_ToneSpdExe->setValue(m_settings->value(SettingId::ToneSpd));
    showExtensions();
    FormPaint();
}

void TMain::MNRevDispClick() {
    if (m_AboutBox) m_AboutBox->ShowModal();
}

void TMain::MNExitClick() {
    close();
}

// Moves the name to the top without duplicates, ignoring case. With 15 entries a new name makes
// 16, and the one at index 15 is removed. The edit text is set last, because removing or inserting
// entries can change it.
void TMain::AddRecentFile(const QString& name) {
    for (int i = 0; i < m_DataFile->count(); ++i) {
        if (m_DataFile->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_DataFile->removeItem(i);
            break;
        }
    }
    m_DataFile->insertItem(0, name);
    if (m_DataFile->count() > kMaxRecentFiles) m_DataFile->removeItem(kMaxRecentFiles);
    m_DataFile->setEditText(name);
}

// Returns false while no practice runs and for Esc, and true for every other key during a
// practice, even in modes that take no keys. Enter starts a practice but still returns false.
bool TMain::FormKeyDown(int virtual_key, bool shift) {
    constexpr int kEnter = 13, kEsc = 27, kHome = 36, kF12 = 123;
    if (!m_StopBtn->isEnabled()) {
        if (virtual_key == kEnter) StartBtnClick(false);
        return false;
    }
    if (virtual_key == kEsc) {
        StopBtnClick();
        return false;
    }
    // Shift is carried in bit 8: Home is 36, and with Shift 36 + 256 = 292. Masking with 0xFF
    // gives the plain key again.
    const auto code = static_cast<std::uint16_t>(virtual_key + (shift ? 256 : 0));
    if (m_SessionMode == 2) {
        // The file is asked for before the key is queued, so the practice finds the new name when
        // it handles the key. If the choice is cancelled, the key is dropped but still counts as
        // handled.
        if (((code & 0xFF) == kHome || (code & 0xFF) == kF12) && !askPracticeFile()) return true;
        putKey(code);
    } else if (m_SessionMode == kModeSendPractice) {
        putKey(code);
    }
    return true;
}

// True only when an existing file was chosen. Its name goes into the data-file box, and from there
// into the model.
bool TMain::askPracticeFile() {
    const QString dir =
        m_settings ? QString::fromStdString(m_settings->text(SettingId::DataDir)) : QString();
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), dir, QStringLiteral("練習データ (*.TVY *.tvy);;すべてのファイル (*)"));
    if (file.isEmpty()) return false;
    m_DataFile->setEditText(file);
    if (!QFileInfo::exists(file)) {
        showMessage("指定のファイルが見つかりません", {});
        return false;
    }
    return true;
}

// Every key joins the end of the queue, even when the practice could take it at once, so a new key
// cannot overtake waiting ones.
void TMain::putKey(std::uint16_t key_code) {
    m_pendingKeys.push_back(key_code);
    flushKeys();
}

// Empties the queue in order. A key is removed only after PutKey() has accepted it, so a refused
// key stays in front for the retry.
void TMain::flushKeys() {
    while (!m_pendingKeys.empty()) {
        if (!practiceRunning()) {
            m_pendingKeys.clear();
            return;
        }
        if (m_host->PutKey(m_pendingKeys.front()) == 0) {
            // The queue is full: the practice takes keys as it plays them; offer again shortly,
            // with the window responsive meanwhile.
            m_keyRetry.start();
            return;
        }
        m_pendingKeys.pop_front();
    }
}

// Shows one code from the practice. The copy box receives it even when it yields no text, and only
// codes that `counts` marks raise the character count. Before attach() the display falls back to
// kDispUpper.
void TMain::WMShowChar(std::uint32_t w) {
    const ShowCharOutcome outcome =
        PracticeMemo::render(w, m_settings ? m_settings->value(SettingId::DispMod) : kDispUpper);
    if (!outcome.alphabet.empty()) setPanel(4, fromUtf8(outcome.alphabet));
    copyBoxSent(w);
    if (outcome.text.empty()) return;
    if (outcome.counts) ++m_CharCount;
    // At the caret, replacing a selection; the caret then follows the text.
    QTextCursor cursor = m_Memo->textCursor();
    cursor.insertText(QString::fromStdString(outcome.text));
    m_Memo->setTextCursor(cursor);
    m_Memo->ensureCursorVisible();
    setPanel(3, QStringLiteral("%1文字").arg(m_CharCount));
}

// Writes at the end of the memo, wherever the caret is, and leaves the caret on a fresh empty
// line. Adding "x" to a memo holding "ABC" gives "ABC\nx\n".
void TMain::addMemoLine(std::string_view text) {
    QTextCursor cursor(m_Memo->document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().isEmpty()) cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(fromUtf8(text) + QLatin1Char('\n'));
    m_Memo->setTextCursor(cursor);
    m_Memo->ensureCursorVisible();
}

// An index outside 0 to 5 is ignored. Unlike setPanel(), this writes only the label and sends
// nothing back to the practice channel.
void TMain::setStatusPanel(int panel, std::string_view text) {
    if (panel >= 0 && panel < 6) m_Status[panel]->setText(fromUtf8(text));
}

void TMain::elementMeasured(const MeasuredElement& element) {
    m_TimingStrip->addElement(element);
}

// The strip shows the summary in any case, but only a practice with at least one dot or dash
// enters the history.
void TMain::sendingTimed(const SendingTimingSummary& summary) {
    m_TimingStrip->showSummary(summary);
    // A practice without a single mark measured nothing of the hand.
    if (summary.of(KeyedElement::Dot).count + summary.of(KeyedElement::Dash).count == 0) return;
    const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_StartTime);
    // The steady clock has no date, so the start is worked out backwards: a practice of 90 seconds
    // ending at 10:05:00 is recorded as begun at 10:03:30. The speed is the one set at the end.
    m_History->append(sendingPracticeRecord(
        summary, m_settings->value(SettingId::ToneSpdExe),
        QDateTime::currentDateTime().addMSecs(-duration.count()), duration.count()));
}

// m_closing is already set while a close waits for the practice to end, so messages from that last
// stretch go to std::cerr too.
void TMain::showMessage(std::string_view text, std::string_view caption) {
    if (m_closing) {
        // Closing: nobody answers a box any more.
        std::cerr << "tavy: " << text << '\n';
        return;
    }
    m_messages.showMessage(text, caption);
}

// Shows the selected sound in panel 1. For choice 2 the tone number is checked against the name
// table, and a number outside it leaves the label without a name.
void TMain::FormPaint() {
    if (!m_settings) return;
    QString label;
    switch (m_settings->value(SettingId::SndSel)) {
    case 1: label = QStringLiteral("音色： SYSTEM BEEP"); break;
    case 2: {
        const int tone_no = m_settings->value(SettingId::ToneNo);
        label = QStringLiteral("音色： ") +
                (tone_no >= 0 && tone_no < kGMNameCount ? fromUtf8(GMNames[tone_no]) : QString());
        break;
    }
    case 3: label = QStringLiteral("音色： WAVE Sound"); break;
    default: label = QStringLiteral("音色： (Off)"); break;
    }
    // This also runs from paintEvent(). Setting an unchanged text would send it to the practice
    // channel at every repaint.
    if (label != m_Status[1]->text()) setPanel(1, label);
}

void TMain::paintEvent(QPaintEvent* event) {
    FormPaint();
    QMainWindow::paintEvent(event);
}

// The logo is redrawn at each showing, while m_formShown lets FormShow() run only once, even if
// the window is hidden and shown again.
void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    drawLogo();
    FormPaint();
    if (!m_formShown) {
        // Once the window is on the screen, so that the document can open over it.
        m_formShown = true;
        QMetaObject::invokeMethod(this, &TMain::FormShow, Qt::QueuedConnection);
    }
}

void TMain::drawLogo() {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels, 258 by 66 at a ratio of 2, while setting its ratio
    // keeps the drawing coordinates at 129 by 33.
    QPixmap pixmap(QSize(129, 33) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(QColor(255, 255, 0));
    painter.setPen(QColor(0, 128, 128));
    painter.drawRect(0, 0, 124, 29);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(24); // 18 points at 96 dpi, in the box's own pixels at any DPI
    font.setItalic(true);
    painter.setFont(font);
    painter.setBrush(Qt::NoBrush);
    const QString title = QLatin1String(kProgramTitle);
    // The grey shadow goes first, 3 pixels right and down, so that the blue title covers it.
    painter.setPen(QColor(192, 192, 192));
    painter.drawText(QRect(6, 5, 123, 28), Qt::AlignLeft | Qt::AlignTop, title);
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(QRect(3, 2, 126, 31), Qt::AlignLeft | Qt::AlignTop, title);
    // Painting must be finished before the pixmap is handed to the label.
    painter.end();
    m_Logo->setPixmap(pixmap);
}

// May run twice for one close. With a practice or speed test running, the first pass asks it to
// end and refuses the event; the practiceEnded connection made in attach() then calls close()
// again.
void TMain::closeEvent(QCloseEvent* event) {
    if (m_host && m_host->running()) {
        // Stop the practice, or the environment dialog's speed test, and close once it has
        // ended; the window keeps handling events meanwhile.
        m_closing = true;
        // StopBtnClick() also lifts a pause, which would otherwise hold up the end. It ignores the
        // speed test, because Start is enabled then, so that is ended directly.
        if (practiceRunning())
            StopBtnClick();
        else
            m_host->Terminate();
        event->ignore();
        return;
    }
    // The flag keeps saveAtClose() to a single run, even if another close event follows.
    if (!m_closeSaved) {
        m_closeSaved = true;
        saveAtClose();
    }
    event->accept();
}

} // namespace tavy
