#include "platform/audio_thread_priority.h"

#include <pthread.h>
#include <sched.h>

namespace tavy {

namespace {
// The practice's timer runs at the minimum + 9.
constexpr int kFifoPriorityAboveMin = 10;
} // namespace

void raiseAudioThreadPriority() noexcept {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + kFifoPriorityAboveMin;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

} // namespace tavy
