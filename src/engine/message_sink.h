#pragma once
// Where a message box goes: the main window's modal box in the program, a line in tavy-cli.

#include <string_view>

namespace tavy {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows a message (UTF-8) and returns when the user has closed it (answered OK). `caption` is
    // "Error" for the sound outputs, empty for the program's own messages. May block: never call
    // it from a timer or audio callback.
    virtual void showMessage(std::string_view text, std::string_view caption = {}) = 0;
};

} // namespace tavy
