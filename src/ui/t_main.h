#pragma once
// `TMain`, the main window: the practice controls, the speed and data-file boxes, the toolbar and
// menus, the practice memo and the six-panel status bar. Start creates the practice through the GUI
// practice host; the practice's characters, lines and panels arrive through the host as this
// window's PracticeView; its end (`ThreadDone`) puts the controls back into the idle state.
//
// Whether a practice runs is read from the buttons: `StartBtn` disabled and `StopBtn` enabled.
//
// Life: built first (caption, SessionMode -1), then `attach` hands it the other forms once they
// exist and builds the practice host. Main thread only; the practice reads the controls through the
// settings model, into which every control writes its value as it changes.

#include "host/practice_view.h"
#include "ui/message_box_sink.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tavy {

class CopyBox;
class EventWriter;
class GuiPracticeHost;
struct PracticeRecord;
class KeyFilter;
class RadioGroup;
class SettingsModel;
class TAboutBox;
class TEditFile;
class TEnv;
class PracticeHistory;
class TimingStrip;

class TMain : public QMainWindow, public PracticeView {
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The other forms, once created; builds the practice host. `events` is the timeline
    // (`--events`), which may write nowhere.
    void attach(TEnv& env, TEditFile& edit_file, TAboutBox& about_box, EventWriter& events);

    // The program is ending: a practice still running is stopped and its end awaited, and the
    // host is released while the other forms still exist.
    void releasePractice();

    // The data file named on the command line; `FormShow` opens it.
    void setDataFileText(const QString& name);

    // --- Handlers (one per command; a component's Tag 1 means Repeat).
    void StartBtnClick(bool repeat);
    void StopBtnClick();
    void ToolPauseClick();
    void ThreadDone();
    void RModeClick();
    void SModeClick();
    void TimerTimer();
    void MNEnvClick();
    void MNRevDispClick();
    void MNExitClick();
    void AddRecentFile(const QString& name);
    // --- Start and close, and the file commands (t_main_files.cpp).
    // `FormShow`: the first showing finishes the window's start (memo, document after a new
    // revision, the stored modes and place, drops, the command-line data file).
    void FormShow();
    void ToolFileOpenClick();
    void DataFileClick();
    // Enter typed in the data-file box.
    void DataFileKeyPress();
    // The local files dropped on the window, each opened in turn.
    void WMDropFiles(const std::vector<std::string>& files);
    void ToolFileViewClick();
    void MNFileEditClick();
    void MNFileSaveClick();
    void MNDispClearClick();
    void MNDocDispClick();
    void HomePageDispClick();

    // `FormKeyDown`: the window's key preview. `virtual_key` is the Windows virtual-key code;
    // true when the key is consumed (kept from every control).
    bool FormKeyDown(int virtual_key, bool shift);

    // --- PracticeView: what the practice shows (main thread, through the practice channel).
    void WMShowChar(std::uint32_t w) override;
    void addMemoLine(std::string_view text) override;
    void setStatusPanel(int panel, std::string_view text) override;
    void showMessage(std::string_view text, std::string_view caption) override;
    void elementMeasured(const MeasuredElement& element) override;
    void sendingTimed(const SendingTimingSummary& summary) override;

    // --- State, for the key filter and tests.
    bool practiceRunning() const;
    int SessionMode() const { return m_SessionMode; }
    int CharCount() const { return m_CharCount; }
    int RepeatFrom() const { return m_RepeatFrom; }
    int RepeatTo() const { return m_RepeatTo; }
    bool Paused() const { return m_Paused; }
    QString statusText(int panel) const;
    // The number of memo lines as a multi-line edit counts them (no line after a final break).
    int memoLineCount() const;
    GuiPracticeHost* practiceHost() { return m_host.get(); }
    // The copy box beside the memo (shown while the setting CopyBox is on).
    CopyBox* copyBox() { return m_CopyBox; }
    // The extension settings shown in the window, as the settings now say (after the
    // environment dialog, and for tests).
    void showExtensions();

    // The elapsed-time text of panel 2 for a practice `seconds` old: "経過： 1分 23秒" (no hours).
    static QString elapsedText(std::int64_t seconds);
    // The mode-change refusal shown while a practice runs.
    static const char* const kModeChangeMessage;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    QWidget* buildCoolBar();
    QWidget* buildRightPanel();
    void buildStatusBar();
    void drawLogo();
    // Sets a panel the window writes itself, and records it in the timeline.
    void setPanel(int panel, const QString& text);
    void FormPaint();
    void setRunningControls(bool running);
    void setPauseControls(bool enabled, bool down);
    void setRetryEnabled(bool enabled);
    // Every control's value into the settings model, and from then on each change.
    void mirrorControls();
    // The keys waiting for room in the practice's key queue, handed over in order.
    void putKey(std::uint16_t key_code);
    // Home/F12 in keyboard-input practice: the data file to play; false when none was chosen.
    bool askPracticeFile();
    void flushKeys();
    QString shortenedPath(const QString& path) const;
    // t_main_files.cpp
    void connectFileCommands();
    void showStoredMode();
    void placeAsStored();
    // `FormClose`, once the practice has ended: MODE and Window, as the settings say.
    void saveAtClose();
    bool openDataFile(const std::string& name, bool receive);
    std::string dataFileName() const;
    // t_main_copy.cpp: the copy box, the history and the lessons.
    void buildCopyBox(QBoxLayout& beside_memo);
    // At Start: the lesson handed to the practice, and the copy box told.
    void prepareCopyAndLesson();
    void copyPracticeEnded();
    void focusCopyBox();
    void copyBoxSent(std::uint32_t w);
    void recordPractice(const PracticeRecord& record, double accuracy_percent);
    void offerNextLesson(int mode, double accuracy_percent);
    // The history's pending records written before the window goes.
    void closeHistory();

    // Controls under their component names.
    QAction* m_MNFileSel = nullptr;
    QAction* m_MNFileView = nullptr;
    QAction* m_MNFileEdit = nullptr;
    QAction* m_MNDispClear = nullptr;
    QAction* m_MNFileSave = nullptr;
    QAction* m_MNExit = nullptr;
    QAction* m_MNStart = nullptr;
    QAction* m_MNStop = nullptr;
    QAction* m_MNPause = nullptr;
    QAction* m_MNRetry = nullptr;
    QAction* m_MNEnv = nullptr;
    QAction* m_MNDocDisp = nullptr;
    QAction* m_MNRevDisp = nullptr;
    QAction* m_HomePageDisp = nullptr;
    QToolButton* m_ToolFileOpen = nullptr;
    QToolButton* m_ToolFileView = nullptr;
    QToolButton* m_ToolEdit = nullptr;
    QToolButton* m_ToolStart = nullptr;
    QToolButton* m_ToolStop = nullptr;
    QToolButton* m_ToolPause = nullptr;
    QToolButton* m_ToolRetry = nullptr;
    QSpinBox* m_ToneSpdExe = nullptr;
    QComboBox* m_DataFile = nullptr;
    QLabel* m_Logo = nullptr;
    RadioGroup* m_SMode = nullptr;
    RadioGroup* m_RMode = nullptr;
    QCheckBox* m_LMode = nullptr;
    QCheckBox* m_NMode = nullptr;
    QCheckBox* m_XMode = nullptr;
    QCheckBox* m_YMode = nullptr;
    RadioGroup* m_JMode = nullptr;
    QCheckBox* m_AMode = nullptr;
    QPushButton* m_StartBtn = nullptr;
    QPushButton* m_StopBtn = nullptr;
    QPlainTextEdit* m_Memo = nullptr;
    CopyBox* m_CopyBox = nullptr;
    TimingStrip* m_TimingStrip = nullptr; // under the memo, with the adaptive decoder
    PracticeHistory* m_History = nullptr; // the one writer of the practice history
    QLabel* m_Status[6] = {};
    QTimer m_Timer;

    // Data members of the window.
    int m_SessionMode = -1;
    int m_CharCount = 0;
    int m_RepeatFrom = 0;
    int m_RepeatTo = 0;
    std::chrono::steady_clock::time_point m_StartTime{};
    bool m_Paused = false;
    bool m_toolStopDown = false; // ToolStop shows down after a practice has ended

    // The other forms, and the practice.
    TEnv* m_Env = nullptr;
    TEditFile* m_EditFile = nullptr;
    TAboutBox* m_AboutBox = nullptr;
    SettingsModel* m_settings = nullptr;
    MessageBoxSink m_messages;
    std::unique_ptr<GuiPracticeHost> m_host;
    std::unique_ptr<KeyFilter> m_keys;
    std::deque<std::uint16_t> m_pendingKeys;
    QTimer m_keyRetry;
    bool m_closing = false;
    bool m_formShown = false;
    bool m_closeSaved = false;
    QString m_commandLineFile;
};

} // namespace tavy
