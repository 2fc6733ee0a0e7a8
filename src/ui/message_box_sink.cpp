/*
 * Shows a message in a box and returns once the user has closed it.
 */
#include "ui/message_box_sink.h"

#include "ui/program_identity.h"

#include <QMessageBox>
#include <QString>

namespace tavy {

void MessageBoxSink::showMessage(std::string_view text, std::string_view caption) {
    // The views need not end in a null character, so their length is passed along.
    const QString title = caption.empty()
                              ? QString::fromUtf8(kProgramTitle)
                              : QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    QMessageBox box(QMessageBox::NoIcon, title,
                    QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok,
                    m_parent);
    // Runs a nested event loop, so timers and posted calls continue meanwhile.
    box.exec();
}

} // namespace tavy
