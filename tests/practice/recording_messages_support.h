#pragma once
// A message sink that records every message instead of showing it.

#include "engine/message_sink.h"

#include <string>
#include <vector>

namespace tavy::test {

class RecordingMessages : public MessageSink {
public:
    void showMessage(std::string_view text, std::string_view /*caption*/) override {
        shown.emplace_back(text);
    }
    std::vector<std::string> shown;
};

} // namespace tavy::test
