#pragma once
// `DotHistory`: the last four dot-length estimates of the straight-key decoder, averaged by
// `AverageDot`. It lives as long as the program, so a new session's first estimates mix with the
// last ones of the previous session.
//
// Used only by the decoder on the timer thread; one stream (so one decoder) exists at a time.

namespace tavy {

class DotHistory {
public:
    // Stores the sample and returns the mean of the four places (rounded down). The first sample
    // ever fills all four places.
    int AverageDot(int sample);
    // Empties the history (a test's fresh start; the program never forgets).
    void reset() { m_position = -1; }

private:
    int m_samples[4] = {};
    int m_position = -1; // the place written last; -1 while empty
};

// The program's one history.
DotHistory& programDotHistory();

} // namespace tavy
