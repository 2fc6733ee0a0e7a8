#include "ui/t_about_box.h"

namespace tavy {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
}

int TAboutBox::ShowModal() {
    return QDialog::Rejected;
}

} // namespace tavy
