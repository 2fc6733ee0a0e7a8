#pragma once
// `TEnv`, the environment dialog: the single live store of the environment settings. Creating it
// surveys this machine's devices and loads the stored settings (messages that loading shows appear
// as message boxes); the rest of the program reads every setting through `model()`.
//
// What the main window needs of it (keep when the dialog grows): the constructor, `model()`, and
// `ShowModal()`, which the environment command calls and which returns the dialog's result. This
// thin form has no controls yet: `ShowModal` shows nothing and returns QDialog::Rejected.
//
// Main thread only; `model()` may be read from any thread (see SettingsModel).

#include "ui/message_box_sink.h"

#include <QDialog>

#include <memory>

namespace tavy {

class SettingsModel;

class TEnv : public QDialog {
    Q_OBJECT

public:
    explicit TEnv(QWidget* parent = nullptr);
    ~TEnv() override;

    SettingsModel& model() { return *m_model; }

    // Shows the dialog modally; its result.
    int ShowModal();

private:
    MessageBoxSink m_messages;
    std::unique_ptr<SettingsModel> m_model;
};

} // namespace tavy
