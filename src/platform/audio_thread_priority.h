#pragma once
// The priority of a thread that renders against a sound server's deadline: real-time scheduling
// where the system grants it, a step above the practice's timer, so a busy machine does not run
// the output dry. Where it is not granted the thread keeps its ordinary priority.

namespace tavy {

// Raises the calling thread.
void raiseAudioThreadPriority() noexcept;

} // namespace tavy
