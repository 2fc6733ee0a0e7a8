// The mixer with its three threads at once: commands keep their order through the ring, and buffers
// released while a render runs are never read after they are freed (ASan and TSan watch this).

#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavy {
namespace {

class SequenceSource : public MixerSource {
public:
    std::vector<std::uint32_t> received; // the audio thread's own until it is joined
    std::atomic<std::uint32_t> last{0};
    void shortMessage(std::uint32_t msg) noexcept override {
        if (received.size() < received.capacity()) received.push_back(msg);
        last.store(msg);
    }
    void render(float*, int) noexcept override {}
};

TEST(MixerThreadedTest, commandsKeepTheirOrder_andReleasedBuffersAreNeverRead) {
    constexpr std::uint32_t kMessages = 20'000;
    Mixer mixer;
    SequenceSource source;
    source.received.reserve(kMixerSlotCount + kMessages);
    mixer.attachSource(&source);
    mixer.setSlotsRunning(true);

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> out(2 * 256);
        while (!stop.load())
            mixer.render(out.data(), 256, FrameMap{});
    });
    std::thread timer([&] {
        for (std::uint32_t seq = 1; seq <= kMessages; ++seq) {
            mixer.postMidi(0, seq);
            mixer.play(static_cast<int>(seq % kMixerSlotCount), seq % 3 == 0, 0);
            if (seq % 64 == 0) std::this_thread::yield();
        }
    });
    // The practice thread. Its buffers are silent: the timer plays every slot at any moment.
    const std::vector<std::uint8_t> silence(2 * 300, 128);
    for (int round = 0; round < 2'000; ++round) {
        const int slot = round % kMixerSlotCount;
        ASSERT_TRUE(mixer.createBuffer(slot, silence));
        mixer.releaseBuffer(slot);
    }
    timer.join();
    // This thread produces from here on. A last message, posted until the ring takes it, shows
    // when everything before it has been delivered.
    const std::uint32_t last = kMessages + 1;
    for (std::uint64_t before = mixer.droppedCommands();; before = mixer.droppedCommands()) {
        mixer.postMidi(0, last);
        if (mixer.droppedCommands() == before) break;
        std::this_thread::yield();
    }
    while (source.last.load() != last)
        std::this_thread::yield();
    mixer.detachSource(); // waits for the render in progress: the source is ours again
    stop = true;
    audio.join();

    const std::uint64_t dropped = mixer.droppedCommands();
    // Plays and MIDI messages share the ring, so drops may fall on either.
    EXPECT_GE(source.received.size() + dropped, kMessages + 1);
    for (std::size_t i = 1; i < source.received.size(); ++i)
        ASSERT_LT(source.received[i - 1], source.received[i]) << "at " << i;
}

} // namespace
} // namespace tavy
