// The main window's start and close (what it remembers) and its file commands, through the real
// settings file and real files.

#include "modal_answers_support.h"
#include "ui_app_support.h"

#include "settings/config_file_store.h"
#include "settings/settings_model.h"
#include "ui/gui_practice_host.h"
#include "ui/program_identity.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <fstream>
#include <functional>
#include <sstream>

namespace tavy::test {
namespace {

using S = SettingId;

// The message in the form answers.shown records it: a heading, a colon and the text. The drop and
// view tests share it.
constexpr const char* kCannotOpen = "TAVY-Pro: データファイルがオープン出来ません！";

// Binary mode keeps CR LF as two bytes, which the saved-memo test compares. A file that can't be
// opened gives an empty string.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Tests here prepare the settings file with store, then call restart so that the program reads it,
// then showMain. Values stored without a restart are not what the running window was built from.
class MainWindowFiles : public UiFixture {
protected:
    std::filesystem::path settingsFile() const { return config.path() / "TESSIL" / "TAVY.conf"; }
    // Writes to the file and not to the running model. flush returns an error text or nothing, so
    // nullopt means the value reached the file.
    void store(const char* section, const char* name, const char* text) {
        ConfigFileStore key(settingsFile());
        key.writeText(section, name, text);
        ASSERT_EQ(key.flush(), std::nullopt);
    }
    std::optional<std::string> stored(const char* section, const char* name) const {
        // A new store for each call reads what the program has written by now. A missing entry
        // gives nullopt, which the tests tell apart from an empty text.
        return ConfigFileStore(settingsFile()).readText(section, name);
    }
    // The program started again on the same settings file.
    void restart() {
        // The calls are qualified to bypass the TearDown override below, which would release
        // Shift. A key held before the restart therefore stays held through the new start. The
        // members of this class, such as the queued answers and the temporary files, also survive.
        UiFixture::TearDown();
        UiFixture::SetUp();
    }
    // A start of this revision (no document) with the window shown.
    void startShown() {
        // With the current revision already stored, the first-start document stays closed and adds
        // no "EditFile" entry to answers.shown.
        store("SETUP", "Revision", "Rev2.56 2006/02/19");
        restart();
        showMain();
    }
    // The window is shown: `FormShow` runs.
    void showMain() {
        Main->show();
        QCoreApplication::processEvents();
    }
    // Shift held down, as the window system reports it, until released.
    void holdShift(bool held) {
        // A separate window takes the key, so the main window gets no key event while Qt's
        // application-wide modifier state still changes. It also outlives the main window that
        // restart replaces.
        if (!m_keyboard) {
            m_keyboard = std::make_unique<QWindow>();
            m_keyboard->show();
        }
        if (held)
            QTest::keyPress(m_keyboard.get(), Qt::Key_Shift, Qt::ShiftModifier);
        else
            QTest::keyRelease(m_keyboard.get(), Qt::Key_Shift, Qt::NoModifier);
    }
    void TearDown() override {
        // Runs even when an assertion ended the test early. The modifier state belongs to the
        // application, so a Shift left down would carry over into the next test.
        if (m_keyboard) holdShift(false);
        UiFixture::TearDown();
    }

    // These look the control up on each call, since a pointer kept across restart would refer to
    // the old window.
    RadioGroup* RMode() { return control<RadioGroup>("RMode"); }
    RadioGroup* SMode() { return control<RadioGroup>("SMode"); }
    QComboBox* DataFile() { return control<QComboBox>("DataFile"); }
    QPlainTextEdit* Memo() { return control<QPlainTextEdit>("Memo"); }
    SettingsModel& model() { return Env->model(); }

    ModalAnswers answers;
    TempDir files;

private:
    std::unique_ptr<QWindow> m_keyboard;
};

TEST_F(MainWindowFiles, firstStart_showsTheDocumentOnce_andTheBannerLines) {
    showMain();
    // No revision is stored yet, so the document opens, and the revision written then is what
    // keeps it closed on the second start below.
    EXPECT_EQ(answers.shown, QStringList{QStringLiteral("EditFile")});
    EXPECT_EQ(stored("SETUP", "Revision"), "Rev2.56 2006/02/19");
    const QStringList lines = Memo()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromUtf8(kProgramDescription));
    EXPECT_EQ(lines[1], QString::fromUtf8(kProgramNotice));
    EXPECT_EQ(lines[2], QString());
    // KeepMod is off by default: the controls keep their initial states, the speed is ToneSpd.
    EXPECT_EQ(RMode()->itemIndex(), 1);
    EXPECT_EQ(control<QSpinBox>("ToneSpdExe")->value(), 50);

    restart();
    // Drops the entry from the first start, so the check below covers the second start alone.
    answers.shown.clear();
    showMain();
    EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(MainWindowFiles, keepMod_readsTheStoredDefaults_thenTheStoredValuesAsTheControlsTakeThem) {
    store("SETUP", "Revision", "Rev2.56 2006/02/19");
    store("ENV", "KeepMod", "1");
    store("ENV", "ToneSpd", "120");
    restart();
    showMain();
    // With KeepMod on and no MODE entries yet, the controls take the defaults: the speed comes
    // from ENV, and RMode is 0 rather than the 1 seen with KeepMod off.
    EXPECT_EQ(control<QSpinBox>("ToneSpdExe")->value(), 120);
    EXPECT_EQ(RMode()->itemIndex(), 0);
    EXPECT_EQ(SMode()->itemIndex(), 0);
    EXPECT_TRUE(control<QCheckBox>("AMode")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("LMode")->isChecked());
    EXPECT_EQ(DataFile()->currentText(), QString());

    // Both numbers are beyond what the controls take: the speed 1000 ends as 500 and RMode 12 as
    // 7, the last index.
    store("MODE", "ToneSpd", "1000");
    store("MODE", "RMode", "12");
    store("MODE", "DataFile", "SAMPLE2.TVY");
    restart();
    showMain();
    EXPECT_EQ(control<QSpinBox>("ToneSpdExe")->value(), 500);
    EXPECT_EQ(RMode()->itemIndex(), 7);
    // The model must hold the corrected 7 as well, or the control and the setting would disagree.
    EXPECT_EQ(model().value(S::RMode), 7);
    EXPECT_EQ(DataFile()->currentText(), QStringLiteral("SAMPLE2.TVY"));
}

TEST_F(MainWindowFiles, shiftHeldAtStart_keepsTheDefaultPlace_andTheCloseStillSavesIt) {
    store("SETUP", "Revision", "Rev2.56 2006/02/19");
    store("ENV", "KeepWindow", "1");
    store("Window", "Width", "700");
    store("Window", "Height", "520");
    // Shift has to be down before the start, because that is when the stored place is either used
    // or passed over.
    holdShift(true);
    restart();
    showMain();
    EXPECT_NE(Main->width(), 700);
    holdShift(false);
    Main->resize(720, 610);
    Main->close();
    // Skipping the stored place affects that one start; the new size still replaces 700 in the
    // file, and the start below, without Shift, uses it.
    EXPECT_EQ(stored("Window", "Width"), "720");

    restart();
    showMain();
    EXPECT_EQ(Main->width(), 720);
    EXPECT_EQ(Main->height(), 610);
}

TEST_F(MainWindowFiles, eraseWithShift_untickKeepMod_andTheNextStartShowsTheDocument) {
    store("SETUP", "Revision", "Rev2.56 2006/02/19");
    store("ENV", "KeepMod", "1");
    store("MODE", "RMode", "5");
    restart();
    showMain();
    EXPECT_EQ(RMode()->itemIndex(), 5);
    holdShift(true);
    // The answer is queued before the command, since the question is modal and is answered inside
    // the call. After this refusal KeepMod must still be 1.
    answers.cancel();
    Main->MNDocDispClick();
    EXPECT_EQ(model().value(S::KeepMod), 1);
    answers.ok();
    Main->MNDocDispClick();
    holdShift(false);
    EXPECT_EQ(answers.shown, (QStringList{QStringLiteral("確認: 環境設定情報を削除します。"),
                                          QStringLiteral("確認: 環境設定情報を削除します。")}));
    // Erasing clears the running model's KeepMod too. If it stayed 1, the close would write the
    // MODE entries back into the file.
    EXPECT_EQ(model().value(S::KeepMod), 0);
    EXPECT_EQ(stored("MODE", "RMode"), std::nullopt);
    Main->close(); // KeepMod is off now: MODE is not written again

    answers.shown.clear();
    restart();
    showMain();
    // The stored revision was erased along with the rest, so this counts as a first start again.
    EXPECT_EQ(answers.shown, QStringList{QStringLiteral("EditFile")});
    EXPECT_EQ(model().value(S::KeepMod), 0);
    EXPECT_EQ(stored("MODE", "RMode"), std::nullopt);
}

TEST_F(MainWindowFiles, documentWithoutShift_isShownInTheViewer) {
    store("SETUP", "Revision", "Rev2.56 2006/02/19");
    restart();
    showMain();
    Main->MNDocDispClick();
    EXPECT_EQ(answers.shown, QStringList{QStringLiteral("EditFile")});
    EXPECT_EQ(model().value(S::KeepMod), 0);
}

// Closing while something runs takes two steps: the window stays open and asks for a stop, then
// closes and saves once the end has been reported.
TEST_F(MainWindowFiles, closeDuringPracticeOrSpeedTest_waitsForTheEndMarker_thenSavesTheModes) {
    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"a practice", [this] { Main->StartBtnClick(false); }},
        {"the speed test", [this] { Env->findChild<QPushButton*>("TestBtn")->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first pass leaves RMode stored as "1", which would break the check in the second
        // pass that nothing has been saved yet.
        std::filesystem::remove(settingsFile());
        store("SETUP", "Revision", "Rev2.56 2006/02/19");
        store("ENV", "KeepMod", "1");
        restart();
        showMain();
        // With KeepMod on and no MODE entry RMode starts at 0, so the "1" found in the file at the
        // end comes from this line.
        RMode()->setItemIndex(1);
        c.start();
        ASSERT_TRUE(Main->practiceHost()->running());
        Main->close();
        EXPECT_TRUE(Main->isVisible());
        EXPECT_EQ(stored("MODE", "RMode"), std::nullopt); // not before the practice has ended
        // The wait runs the event loop, through which the end of the practice arrives and the
        // postponed close goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Main->isVisible(); }, 10000));
        EXPECT_FALSE(Main->practiceHost()->running());
        EXPECT_TRUE(Memo()->toPlainText().contains(QStringLiteral(";***Abort***")));
        EXPECT_EQ(stored("MODE", "RMode"), "1");
    }
}

TEST_F(MainWindowFiles, openDialog_opensTheChosenFile_andSetsTheModes) {
    const auto plain = files.write("plain.tvy", "CQ CQ\r\n");
    // SMode starts from 1 so that the change to 0 made by opening the file can be seen.
    SMode()->setItemIndex(1);
    answers.chooseFile(QString::fromStdString(plain.string()));
    Main->ToolFileOpenClick();
    EXPECT_EQ(answers.shown, QStringList{QStringLiteral("OpenDialog")});
    EXPECT_EQ(DataFile()->currentText(), QString::fromStdString(plain.string()));
    // A file with no # header line sets RMode to 3. In the other tests #FILEWORD gives 5 and
    // #FILELINE gives 7.
    EXPECT_EQ(RMode()->itemIndex(), 3);
    EXPECT_EQ(SMode()->itemIndex(), 0);

    answers.cancel();
    Main->ToolFileOpenClick();
    // Cancelling the dialog leaves the earlier name in place.
    EXPECT_EQ(DataFile()->currentText(), QString::fromStdString(plain.string()));
}

TEST_F(MainWindowFiles, listEntryWithAFolder_isFoundInTheProgramsFolder) {
    // The tests run elsewhere; DATA/ lies beside the program.
    DataFile()->setEditText(QStringLiteral("DATA/LINE_RND.TVY"));
    SMode()->setItemIndex(1);
    Main->DataFileClick();
    EXPECT_TRUE(answers.shown.isEmpty());
    // RMode 7 shows that the file was really read, since the relative name doesn't exist in the
    // current folder.
    EXPECT_EQ(RMode()->itemIndex(), 7);
    EXPECT_EQ(SMode()->itemIndex(), 0);
}

TEST_F(MainWindowFiles, typedNameAndEnter_opensIt_andLeavesSModeAlone) {
    const auto words = files.write("words.tvy", "#FILEWORD\r\nCQ DE\r\n");
    SMode()->setItemIndex(1);
    DataFile()->setEditText(QString::fromStdString(words.string()));
    Main->DataFileKeyPress();
    EXPECT_EQ(RMode()->itemIndex(), 5);
    // A typed name sets RMode from the file but keeps SMode, unlike the dialog and the list, which
    // set it to 0.
    EXPECT_EQ(SMode()->itemIndex(), 1);
}

TEST_F(MainWindowFiles, threeDroppedFiles_theMissingOneSaysSo_andTheOthersStillOpen) {
    const auto first = files.write("first.tvy", "#FILECHAR\r\nABC\r\n");
    // A path longer than 255 bytes is opened whole.
    const auto long_folder = files.path() / std::string(200, 'd') / std::string(100, 'e');
    std::filesystem::create_directories(long_folder);
    // The name holds Japanese text, a space and a #. Read as a raw URL, the # would start a
    // fragment and cut the name short.
    const auto third = long_folder / "三番目 #3.tvy";
    std::ofstream(third, std::ios::binary) << "#FILELINE\r\nCQ\r\n";
    ASSERT_GT(third.string().size(), 255u);
    // This restarts the program, so it has to come before SMode is set.
    startShown(); // the window accepts drops once it is shown
    SMode()->setItemIndex(1);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.string())),
                  QUrl::fromLocalFile(QString::fromStdString((files.path() / "none.tvy").string())),
                  QUrl::fromLocalFile(QString::fromStdString(third.string()))});
    // The drop is preceded by its drag-enter event, as in a real drag, and the window must accept
    // that one first.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Main.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Main.get(), &drop);

    // One message for the missing second file, and none for the others. The last file dropped
    // decides the name and RMode.
    EXPECT_EQ(answers.shown, QStringList{QString::fromUtf8(kCannotOpen)});
    EXPECT_EQ(DataFile()->currentText(), QString::fromStdString(third.string()));
    EXPECT_EQ(RMode()->itemIndex(), 7);
    EXPECT_EQ(SMode()->itemIndex(), 1);
}

TEST_F(MainWindowFiles, view_sayWhatIsMissing_andShowsAFileWithoutChangingTheModes) {
    DataFile()->setEditText(QString());
    Main->ToolFileViewClick();
    DataFile()->setEditText(QString::fromStdString((files.path() / "none.tvy").string()));
    Main->ToolFileViewClick();
    const auto lines = files.write("lines.tvy", "#FILELINE\r\nCQ\r\n");
    DataFile()->setEditText(QString::fromStdString(lines.string()));
    Main->ToolFileViewClick();
    EXPECT_EQ(answers.shown,
              (QStringList{QStringLiteral("TAVY-Pro: データファイルの指定がありません"),
                           QString::fromUtf8(kCannotOpen), QStringLiteral("EditFile")}));
    // Opening this #FILELINE file would have set RMode to 7; viewing it leaves 1.
    EXPECT_EQ(RMode()->itemIndex(), 1);
}

TEST_F(MainWindowFiles, edit_withoutAName_saysSo) {
    DataFile()->setEditText(QString());
    Main->MNFileEditClick();
    EXPECT_EQ(answers.shown,
              QStringList{QStringLiteral("TAVY-Pro: データファイルの指定がありません")});
}

TEST_F(MainWindowFiles, saveMemo_asksWithThePath_thenWritesCodePage932WithCrLf) {
    Main->addMemoLine(";***Start***");
    Main->addMemoLine("CQ ｱｲｳ ヰヱ カナ 😀");
    const auto path = files.path() / "memo.txt";
    // The answers are used in the order the dialogs appear: the path for the save dialog, then the
    // yes to the question.
    answers.chooseFile(QString::fromStdString(path.string()));
    answers.ok();
    Main->MNFileSaveClick();
    ASSERT_EQ(answers.shown.size(), 3);
    EXPECT_EQ(answers.shown[0], QStringLiteral("SaveDialog"));
    EXPECT_EQ(answers.shown[1], QStringLiteral("テキストファイルに保存: \"") +
                                    QString::fromStdString(path.string()) +
                                    QStringLiteral("\" の\nファイルに練習画面を保存しますか？"));
    // The emoji takes two UTF-16 units but counts as one character, so the message says 1 and the
    // file gets a single question mark.
    EXPECT_EQ(
        answers.shown[2],
        QStringLiteral("TAVY-Pro: シフトJISで表せない文字 1 個を「?」に置き換えて保存しました。"));
    // Half-width kana take one byte each (B1 B2 B3), full-width kana two (83 90 for the first).
    // The last line also ends in CR LF.
    EXPECT_EQ(bytesOf(path),
              ";***Start***\r\nCQ \xB1\xB2\xB3 \x83\x90\x83\x91 \x83\x4A\x83\x69 ?\r\n");

    // Cancelled at the question: the file stays as it was.
    Main->addMemoLine("MORE");
    answers.chooseFile(QString::fromStdString(path.string()));
    answers.cancel();
    Main->MNFileSaveClick();
    // Still the earlier bytes, without the added line: the file must not be opened for writing
    // before the question is answered.
    EXPECT_EQ(bytesOf(path),
              ";***Start***\r\nCQ \xB1\xB2\xB3 \x83\x90\x83\x91 \x83\x4A\x83\x69 ?\r\n");
}

TEST_F(MainWindowFiles, clearMemo_asksFirst_thenEmptiesIt_andDisablesRepeat) {
    Main->addMemoLine("CQ");
    answers.cancel();
    Main->MNDispClearClick();
    // addMemoLine ends the line with a newline, so the untouched memo reads as the text plus that
    // newline.
    EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("CQ\n"));
    answers.ok();
    Main->MNDispClearClick();
    EXPECT_EQ(answers.shown, (QStringList{QStringLiteral("確認: 練習画面をクリアしますか？"),
                                          QStringLiteral("確認: 練習画面をクリアしますか？")}));
    EXPECT_TRUE(Memo()->toPlainText().isEmpty());
    // With the memo empty there are no lines left for a repeat to copy.
    EXPECT_FALSE(control<QToolButton>("ToolRetry")->isEnabled());
}

} // namespace
} // namespace tavy::test
