#pragma once
// `TAboutBox`, the version dialog, shown modally by the version command and a click on the logo.
// This thin form has no controls yet, so the command shows nothing.
//
// What the main window needs of it (keep when the dialog grows): the constructor and
// `ShowModal()`, which the version command calls. This thin form has no controls yet: `ShowModal`
// shows nothing and returns QDialog::Rejected.

#include <QDialog>

namespace tavy {

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Shows the dialog modally; its result.
    int ShowModal();
};

} // namespace tavy
