#pragma once
// Message boxes of the program: modal, in Japanese, captioned with the program's title (the
// sound outputs' boxes with "Error"). Used on the main thread only.

#include "engine/message_sink.h"

class QWidget;

namespace tavy {

class MessageBoxSink final : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent) : m_parent(parent) {}
    void showMessage(std::string_view text, std::string_view caption = {}) override;

private:
    QWidget* m_parent;
};

} // namespace tavy
