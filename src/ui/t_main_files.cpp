// TMain, the part that remembers and deals with files: the start of the window (`FormShow`), the
// saving at its close, and the file commands (data file by dialog, list, typed name or drop; view;
// edit; save and clear the memo; the document and the erase of the settings; the home page).

#include "ui/t_main.h"

#include "host/data_file_names.h"
#include "host/editor_launcher.h"
#include "host/home_page.h"
#include "host/memo_file.h"
#include "host/window_position.h"
#include "settings/config_file_store.h"
#include "settings/main_window_settings.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"
#include "ui/data_file_dialog.h"
#include "ui/display_font.h"
#include "ui/program_identity.h"
#include "ui/radio_group.h"
#include "ui/t_edit_file.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>

namespace tavy {
namespace {

using S = SettingId;

constexpr std::string_view kNoDataFile = "データファイルの指定がありません";
constexpr std::string_view kCannotOpen = "データファイルがオープン出来ません！";
constexpr std::string_view kNoEditor =
    "テキストエディタが見つかりません。\nテキストエディタをインストールするか、環境変数 EDITOR "
    "を設定してください。";
constexpr std::string_view kDocumentFile = "TAVY.TXT";

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The per-user key, opened anew for each use: it then reads what the other windows saved.
ConfigFileStore openKey() {
    return ConfigFileStore(ConfigFileStore::fileFor(std::nullopt));
}

// The real state of the keyboard at this moment; where the window system cannot tell before the
// window has the focus, nothing counts as held.
bool shiftOrCtrlHeld() {
    return QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

// On Wayland a window cannot place itself: only its size is kept.
bool windowsPlaceThemselves() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool confirmed(QWidget* parent, QMessageBox::Icon icon, std::string_view caption,
               const QString& text) {
    QMessageBox box(icon, qs(caption), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void TMain::connectFileCommands() {
    connect(m_MNFileSel, &QAction::triggered, this, &TMain::ToolFileOpenClick);
    connect(m_ToolFileOpen, &QToolButton::clicked, this, &TMain::ToolFileOpenClick);
    connect(m_MNFileView, &QAction::triggered, this, &TMain::ToolFileViewClick);
    connect(m_ToolFileView, &QToolButton::clicked, this, &TMain::ToolFileViewClick);
    connect(m_MNFileEdit, &QAction::triggered, this, &TMain::MNFileEditClick);
    connect(m_ToolEdit, &QToolButton::clicked, this, &TMain::MNFileEditClick);
    connect(m_MNFileSave, &QAction::triggered, this, &TMain::MNFileSaveClick);
    connect(m_MNDispClear, &QAction::triggered, this, &TMain::MNDispClearClick);
    connect(m_MNDocDisp, &QAction::triggered, this, &TMain::MNDocDispClick);
    connect(m_HomePageDisp, &QAction::triggered, this, &TMain::HomePageDispClick);
    connect(m_DataFile, &QComboBox::activated, this, &TMain::DataFileClick);
    connect(m_DataFile->lineEdit(), &QLineEdit::returnPressed, this, &TMain::DataFileKeyPress);
}

// The logo is drawn at every showing (showEvent), so it is there before this runs.
void TMain::FormShow() {
    m_Memo->setFont(displayFont(*m_settings));
    addMemoLine(kProgramDescription);
    addMemoLine(kProgramNotice);
    addMemoLine("");

    const std::string exe_dir = m_settings->survey().ExeDir;
    {
        ConfigFileStore key = openKey();
        if (checkNewRevision(key, std::string(kProgramRevision) + " " + kProgramDate)) {
            m_EditFile->LoadForView(exe_dir + std::string(kDocumentFile));
            m_EditFile->ShowModal();
        }
    }
    if (m_settings->value(S::KeepMod) != 0) {
        loadMode(*m_settings, openKey());
        showStoredMode();
    } else {
        m_ToneSpdExe->setValue(m_settings->value(S::ToneSpd));
    }
    if (!shiftOrCtrlHeld() && m_settings->value(S::KeepWindow) != 0) placeAsStored();
    setAcceptDrops(true);
    if (!m_commandLineFile.isEmpty()) {
        const std::string file = commandLineDataFile(
            QFile::encodeName(m_commandLineFile).toStdString(), QDir::currentPath().toStdString());
        m_DataFile->setEditText(QFile::decodeName(file.c_str()));
        openDataFile(file, /*receive=*/false);
    }
}

// The loaded values, taken as the model's controls took them, go to the widgets in loading order;
// an index that changes fires its click handler, so the dependent controls follow.
void TMain::showStoredMode() {
    const SettingsModel& model = *m_settings;
    const int speed = model.value(S::ToneSpdExe);
    const int indices[] = {model.value(S::SMode), model.value(S::RMode), model.value(S::JMode)};
    const bool flags[] = {model.value(S::AMode) != 0, model.value(S::NMode) != 0,
                          model.value(S::XMode) != 0, model.value(S::YMode) != 0,
                          model.value(S::LMode) != 0};
    const QString data_file = QString::fromStdString(model.text(S::DataFile));
    m_ToneSpdExe->setValue(speed);
    m_SMode->setItemIndex(indices[0]);
    m_RMode->setItemIndex(indices[1]);
    m_JMode->setItemIndex(indices[2]);
    QCheckBox* boxes[] = {m_AMode, m_NMode, m_XMode, m_YMode, m_LMode};
    for (int i = 0; i < 5; ++i)
        boxes[i]->setChecked(flags[i]);
    m_DataFile->setEditText(data_file);
}

void TMain::placeAsStored() {
    const WindowPlacement present{x(), y(), width(), height()};
    const WindowPlacement stored = readWindow(openKey(), present);
    if (!windowsPlaceThemselves()) {
        resize(stored.Width, stored.Height);
        return;
    }
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QRect primary = QGuiApplication::primaryScreen()
                              ? QGuiApplication::primaryScreen()->availableGeometry()
                              : QRect();
    const QRect placed =
        onSomeScreen(QRect(stored.Left, stored.Top, stored.Width, stored.Height), screens, primary);
    move(placed.topLeft());
    resize(placed.size());
}

void TMain::saveAtClose() {
    const bool keep_mode = m_settings->value(S::KeepMod) != 0;
    const bool keep_window = m_settings->value(S::KeepWindow) != 0;
    if (!keep_mode && !keep_window) return;
    ConfigFileStore key = openKey();
    if (keep_mode) writeMode(*m_settings, key);
    if (keep_window) writeWindow(key, {x(), y(), width(), height()}, windowsPlaceThemselves());
    if (const auto error = key.flush())
        m_messages.showMessage("設定を保存できませんでした。\n" + *error);
}

// Opens a data file for practice through the viewer; on success `RMode` follows the file and, for
// the dialog and the list, `SMode` goes to receive. A failure has shown the viewer's message.
bool TMain::openDataFile(const std::string& name, bool receive) {
    const int mode = m_EditFile->LoadPractice(name);
    if (mode < 0) return false;
    m_RMode->setItemIndex(receiveModeAfterLoad(mode));
    if (receive) m_SMode->setItemIndex(0);
    return true;
}

std::string TMain::dataFileName() const {
    return nameFromProgramFolder(m_DataFile->currentText().toStdString(),
                                 m_settings->survey().ExeDir);
}

void TMain::ToolFileOpenClick() {
    const QString chosen =
        chooseOpenFile(this, QString::fromStdString(m_settings->text(S::DataDir)));
    if (chosen.isEmpty()) return;
    m_DataFile->setEditText(chosen);
    openDataFile(chosen.toStdString(), /*receive=*/true);
}

void TMain::DataFileClick() {
    openDataFile(dataFileName(), /*receive=*/true);
}

void TMain::DataFileKeyPress() {
    openDataFile(dataFileName(), /*receive=*/false);
}

void TMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedLocalFiles(*event->mimeData()).empty()) event->acceptProposedAction();
}

void TMain::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = droppedLocalFiles(*event->mimeData());
    event->acceptProposedAction();
    WMDropFiles(files);
}

// Each dropped file in turn; one that fails has shown its message and the next is still opened.
void TMain::WMDropFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        m_DataFile->setEditText(QFile::decodeName(file.c_str()));
        openDataFile(file, /*receive=*/false);
    }
}

void TMain::ToolFileViewClick() {
    if (m_DataFile->currentText().isEmpty()) {
        m_messages.showMessage(kNoDataFile);
        return;
    }
    if (m_EditFile->LoadForView(dataFileName()) != 0) {
        m_messages.showMessage(kCannotOpen);
        return;
    }
    m_EditFile->ShowModal();
}

void TMain::MNFileEditClick() {
    if (m_DataFile->currentText().isEmpty()) {
        m_messages.showMessage(kNoDataFile);
        return;
    }
    const SystemDesktopLookup desktop;
    const EditorLauncher editor(desktop, QCoreApplication::applicationFilePath().toStdString());
    if (!editor.start(m_DataFile->currentText().toStdString(), m_settings->text(S::DataDir)))
        m_messages.showMessage(kNoEditor);
}

void TMain::MNFileSaveClick() {
    const QString path = chooseSaveFile(this);
    if (path.isEmpty()) return;
    if (!confirmed(this, QMessageBox::Question, kSaveMemoCaption,
                   qs(saveMemoQuestion(path.toStdString()))))
        return;
    QStringList lines = m_Memo->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    std::vector<std::string> utf8_lines;
    for (const QString& line : lines)
        utf8_lines.push_back(line.toStdString());
    const MemoSaveResult result = saveMemo(QFile::encodeName(path).toStdString(), utf8_lines);
    if (!result.message.empty()) m_messages.showMessage(result.message);
}

void TMain::MNDispClearClick() {
    if (!confirmed(this, QMessageBox::Question, "確認",
                   QStringLiteral("練習画面をクリアしますか？")))
        return;
    m_Memo->clear();
    setRetryEnabled(false);
}

void TMain::MNDocDispClick() {
    if (!shiftOrCtrlHeld()) {
        m_EditFile->LoadForView(m_settings->survey().ExeDir + std::string(kDocumentFile));
        m_EditFile->ShowModal();
        return;
    }
    if (!confirmed(this, QMessageBox::Warning, "確認",
                   QStringLiteral("環境設定情報を削除します。")))
        return;
    ConfigFileStore key = openKey();
    eraseSettings(*m_settings, key, m_messages);
}

void TMain::HomePageDispClick() {
    QDesktopServices::openUrl(homePageUrl(m_settings->survey().ExeDir));
}

} // namespace tavy
