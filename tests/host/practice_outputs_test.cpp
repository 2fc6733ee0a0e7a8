// The outputs remember that one of them failed: tavy-cli turns that into a failed run, however long
// the practice went on without sound.

#include "host/practice_outputs.h"
#include "platform/virtual_clock.h"
#include "sound/audio_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavy::test {
namespace {

// Joins caption and text into one string, the caption first although it is the second parameter,
// so that one comparison checks both.
class ShownMessages final : public MessageSink {
public:
    void showMessage(std::string_view text, std::string_view caption) override {
        lines.push_back(std::string(caption) + ": " + std::string(text));
    }
    std::vector<std::string> lines;
};

TEST(PracticeOutputs, anAudioSystemThatSaysNothing_leavesTheOutputsWhole) {
    VirtualClock clock;
    ShownMessages shown;
    // A null audio system alone is not a failure; without a message from the factory the outputs
    // count as whole.
    PracticeOutputs outputs([](MessageSink&) { return std::unique_ptr<AudioSystem>(); },
                            SpeakerDevice{}, clock, shown, nullptr);
    EXPECT_FALSE(outputs.failed());
    EXPECT_TRUE(shown.lines.empty());
}

TEST(PracticeOutputs, aMessageOfTheAudioSystem_isShown_andRememberedAsAFailure) {
    VirtualClock clock;
    ShownMessages shown;
    PracticeOutputs outputs(
        [](MessageSink& messages) {
            // The message goes to the sink that PracticeOutputs hands in, which lets it note the
            // failure and still show the text. Both factories return null, so the message alone
            // makes the difference.
            messages.showMessage("no sound device", "Error");
            return std::unique_ptr<AudioSystem>();
        },
        SpeakerDevice{}, clock, shown, nullptr);
    EXPECT_TRUE(outputs.failed());
    EXPECT_EQ(shown.lines, std::vector<std::string>{"Error: no sound device"});
}

} // namespace
} // namespace tavy::test
