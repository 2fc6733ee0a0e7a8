/*
 * Builds a fixed-size dialog from a framed panel and an OK button. The constructor leaves the
 * version and comment labels empty; showEvent fills them from constants each time the dialog is
 * about to appear.
 */
#include "ui/t_about_box.h"

#include "ui/program_identity.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace tavy {
namespace {

// The version dialog's one-line description (the memo's banner lines are the window's own).
constexpr const char* kAboutDescription =
    "Morse code (CW) trainer: receive and send practice in International and Wabun code.";

// The object name doubles as the accessible name. The label starts without a parent and gets one
// when its layout is put to use.
QLabel* namedLabel(const char* object_name, const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setObjectName(object_name);
    label->setAccessibleName(QString::fromUtf8(object_name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setModal(true);

    auto* panel = new QFrame;
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* grid = new QGridLayout(panel);
    auto* icon = new QSvgWidget(QStringLiteral(":/icons/tavy.svg"));
    icon->setObjectName("ProgramIcon");
    icon->setAccessibleName(QStringLiteral("TAVY-Pro"));
    icon->setFixedSize(64, 64);
    // The icon spans the rows of the product name and the version; the comments run below across
    // both columns.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(namedLabel("ProductName", QStringLiteral("モールス符号練習プログラム")), 0, 1);
    m_version = namedLabel("Version");
    grid->addWidget(m_version, 1, 1);
    m_comments = namedLabel("Comments");
    m_comments->setWordWrap(true);
    grid->addWidget(m_comments, 2, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("OKButton");
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addWidget(panel);
    column->addWidget(buttons);
    // Holds the dialog at its size hint, so it adapts to the texts set in showEvent and the user
    // cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

// Blocks until the dialog closes: Accepted after OK, Rejected after Esc or the close box.
int TAboutBox::ShowModal() {
    return exec();
}

void TAboutBox::showEvent(QShowEvent* event) {
    m_version->setText(QStringLiteral("%1 %2 %3")
                           .arg(QString::fromUtf8(kProgramTitle),
                                QString::fromUtf8(kProgramRevision),
                                QString::fromUtf8(kProgramDate)));
    m_comments->setText(QString::fromUtf8(kAboutDescription));
    QDialog::showEvent(event);
}

} // namespace tavy
