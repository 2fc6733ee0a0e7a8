#pragma once
// The main window's pause flag, read by the keying timer before every fetch.

namespace tavy {

class PauseSource {
public:
    virtual ~PauseSource() = default;
    // Called on the timer thread; a stale answer only delays a pause or a resume by one tick.
    virtual bool paused() const noexcept = 0;
};

} // namespace tavy
