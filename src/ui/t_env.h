#pragma once
// `TEnv`: the environment dialog "環境設定". Its creation is the program's start-up survey and the
// one loading of the environment settings; from then on its SettingsModel is the single live store
// every other part reads. The dialog only shows the model and forwards the user's edits to it:
// ranges, reactions and which controls are enabled are the model's.
//
// Closing, whichever way (OkBtn, CanBtn or Esc, the close box), asks
// "変更されています。保存しますか？" when a snapshotted setting differs from the last showing;
// CanBtn first offers to undo the edits.
//
// Thread contract: main thread only. The practice thread reads the model, never these widgets.

#include "settings/setting_id.h"

#include <QDialog>
#include <QFont>
#include <QMessageBox>

#include <filesystem>
#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tavy {

class EnvPrompts;
class ExtensionTab;
class GuiPracticeHost;
class SettingsModel;

class TEnv : public QDialog {
    Q_OBJECT
public:
    // FormCreate: surveys this machine and loads the stored settings from the user's config
    // folder; messages of loading and of the model's reactions appear as message boxes.
    explicit TEnv(QWidget* parent = nullptr);
    ~TEnv() override;

    SettingsModel& model() { return *m_model; }

    // The environment command: shows the dialog modally and returns its result.
    int ShowModal();

    // The host that runs the speed test; until it is set, TestBtn does nothing.
    void setPracticeHost(GuiPracticeHost& host) { m_host = &host; }
    // Saves the settings as they stand (a change made outside the dialog, such as the next
    // lesson); false when they could not be saved, which the dialog has said.
    bool saveSettings();

    // Tests answer the dialog's messages, questions and choosers through their own prompts.
    void setPrompts(std::unique_ptr<EnvPrompts> prompts);

    // The practice display's font: the sample font's face, size, bold and italic.
    QFont displayFont() const;

    // The end of the speed test: RealSpd shows the measured time and TestBtn is enabled again.
    void ShowTestResult(int measured_ms);

public slots:
    void accept() override; // OkBtn
    void reject() override; // CanBtn and the Esc key

signals:
    // FonChgBtn: the practice display takes the chosen font at once.
    void memoFontChosen(const QFont& font);

protected:
    void showEvent(QShowEvent* event) override;   // FormShow
    void closeEvent(QCloseEvent* event) override; // the close box
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control bound to one setting; `follower` (a label) is enabled with it.
    struct Bound {
        SettingId id;
        QWidget* control;
        QButtonGroup* group = nullptr; // radio groups
        QWidget* follower = nullptr;
    };

    void buildForm();
    QWidget* buildToneTab();
    QWidget* buildReceiveTab();
    QWidget* buildKeyTab();
    QWidget* buildMemoryTab();
    QWidget* buildFolderTab();
    QWidget* buildDisplayTab();

    // Each builds the control of a setting, with its entries or range from the model, and binds it.
    QWidget* radioGroup(SettingId id, const QString& title, int columns = 1);
    QWidget* list(SettingId id, const QString& accessible_name);
    QWidget* counter(SettingId id, const QString& accessible_name, bool typed);
    QWidget* slider(SettingId id, const QString& accessible_name, int tick_interval);
    QWidget* checkBox(SettingId id, const QString& caption);
    QLineEdit* textField(SettingId id, const QString& accessible_name);
    void bind(Bound bound, const QString& accessible_name);
    QPushButton* button(const char* object_name, const QString& text,
                        const QString& accessible_name, void (TEnv::*clicked)());

    // The user changed a control: the model takes the value, then every control shows the model.
    void edit(SettingId id, int value);
    void showModel();
    void showFont();

    void CanBtnClick();
    void SaveBtnClick();
    void TestBtnClick();
    void FonChgBtnClick();
    void chooseFolder();
    // The closing prompt; true when the dialog may close.
    bool FormClose();
    bool save();
    QMessageBox::StandardButton confirm(const char* text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon);

    class Messages;

    std::unique_ptr<EnvPrompts> m_prompts;
    std::unique_ptr<Messages> m_messages; // through m_prompts
    std::filesystem::path m_store_file;
    std::unique_ptr<SettingsModel> m_model;
    GuiPracticeHost* m_host = nullptr;
    std::vector<Bound> m_bound;

    QTabWidget* m_pages = nullptr;
    QLabel* m_key_cyc = nullptr;
    QLabel* m_tone_name = nullptr;
    QLabel* m_real_spd = nullptr;
    QPushButton* m_test_btn = nullptr;
    QLineEdit* m_data_dir = nullptr;
    QLineEdit* m_font_sample = nullptr;
    ExtensionTab* m_extensions = nullptr; // the seventh page
};

} // namespace tavy
