#pragma once
// The show-character queue: the timer callbacks' WM_SHOWCHAR posts on their way to the consumer
// (the main window, or tavy-cli), each with the time of the tick that posted it.
//
// Sized for real time: at 500 characters per minute the keying timer ticks every 12 ms and posts at
// most once per tick in any text (a character, a code-display element or a separator needs at least
// two units), so 10 s hold at most 834 posts; 1024 cells hold 12.3 s of that worst case. A post
// that does not fit is dropped and counted (overflowCount), never waited for. Under VirtualClock
// the clock does not advance while posts wait, so the queue never fills there.

#include "engine/show_char_sink.h"
#include "platform/post_queue.h"

#include <cstddef>
#include <cstdint>

namespace tavy {

struct ShowCharPost {
    std::uint32_t w; // wParam of WM_SHOWCHAR
    TimeNs t;        // clock time of the tick that posted it
};

constexpr std::size_t kShowCharQueueCapacity = 1024;

class ShowCharQueue final : public ShowCharSink {
public:
    // Timer thread: never allocates, locks or blocks.
    void postShowChar(std::uint32_t w, TimeNs t) noexcept override { m_posts.tryPush({w, t}); }

    // The consumer's side: tryPop, waitForItems, wakeFd, clearWakeup; drained and overflowCount
    // from any thread.
    PostQueue<ShowCharPost, kShowCharQueueCapacity>& posts() noexcept { return m_posts; }

private:
    PostQueue<ShowCharPost, kShowCharQueueCapacity> m_posts;
};

} // namespace tavy
