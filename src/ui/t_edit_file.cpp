/*
 * Shows the lines held by a PracticeText in a read-only memo. Loading and showing are separate
 * steps: the load methods touch only m_text, and the memo and status bar catch up when ShowModal
 * runs.
 */
#include "ui/t_edit_file.h"

#include "settings/settings_model.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tavy {

TEditFile::TEditFile(const SettingsModel& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_messages(parent), m_memo(new QPlainTextEdit(this)),
      m_status(new QStatusBar(this)) {
    setObjectName("EditFile");
    setWindowTitle(QStringLiteral("ファイルの閲覧"));
    setModal(true);

    QFont fixed(QStringLiteral("ＭＳ ゴシック"));
    fixed.setPixelSize(12);
    fixed.setStyleHint(QFont::TypeWriter);
    setFont(fixed);

    m_memo->setObjectName("Memo");
    m_memo->setAccessibleName(QStringLiteral("ファイルの内容"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFocusPolicy(Qt::ClickFocus); // no tab stop
    m_memo->setMinimumSize(521, 297);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("BitBtn1");
    ok->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    m_status->setObjectName("StatusBar");
    m_status->setAccessibleName(QStringLiteral("ファイルのパス"));
    m_status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(m_memo, 1);
    layout->addWidget(buttons);
    layout->addWidget(m_status);
    resize(542, 359);
}

// The data folder is read from the settings on each call, so a changed folder counts from the next
// load. No message sink is passed here, unlike in LoadPractice, so the caller must look at the
// result.
int TEditFile::LoadForView(std::string_view name) {
    return m_text.LoadForView(name, m_settings.text(SettingId::DataDir));
}

int TEditFile::LoadPractice(std::string_view name) {
    return m_text.LoadPractice(name, m_settings.text(SettingId::DataDir), m_messages);
}

// Replaces the memo's whole content, so nothing of an earlier file remains; no lines give an empty
// memo.
void TEditFile::showText() {
    QStringList lines;
    for (const std::string& line : m_text.viewLines())
        lines << QString::fromStdString(line);
    m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    m_status->showMessage(QString::fromStdString(m_text.path()));
}

// The text is copied before the dialog blocks. Changes to m_text while it is open appear at the
// next call.
int TEditFile::ShowModal() {
    showText();
    return exec();
}

} // namespace tavy
