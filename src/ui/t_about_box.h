#pragma once
// `TAboutBox`, the version dialog "ﾊﾞｰｼﾞｮﾝ情報": the program's icon, what it is, its name with
// revision and date, and a one-line description. Shown modally by the version command and by a
// click on the main window's logo; it changes nothing.
//
// Main thread only.

#include <QDialog>

class QLabel;

namespace tavy {

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Shows the dialog modally; its result (the caller ignores it).
    int ShowModal();

protected:
    void showEvent(QShowEvent* event) override; // FormShow

private:
    QLabel* m_version;
    QLabel* m_comments;
};

} // namespace tavy
