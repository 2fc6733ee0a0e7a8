#pragma once
// Two kinds of duration told apart by the hand's own rhythm: dots and dashes, or the gaps inside a
// character and between characters. Each kind has a running mean (an exponential average), and
// the threshold between them is the midpoint, the best boundary for the equal scatter a hand
// puts on short and long elements alike.
//
// The recent durations are kept, so a new sender (or a speed far from the first guess) is found
// by splitting them in two (one-dimensional two-means): the split replaces the means the first
// time it is clear, and later only when the means have lost the hand (the threshold no longer
// falls between the two groups) and the groups are far apart for their scatter.
//
// No allocation: it runs wherever the decoder runs.

#include <array>
#include <cstddef>

namespace tavy {

class TwoClusters {
public:
    TwoClusters(double low, double high) : m_low(low), m_high(high) {}

    double low() const { return m_low; }
    double high() const { return m_high; }
    double threshold() const { return (m_low + m_high) / 2; }
    bool isHigh(double value) const { return value >= threshold(); }
    // True once the recent durations showed two clear groups.
    bool confirmed() const { return m_confirmed; }

    // Sets both means while no clear split has been seen (the first guess follows other evidence).
    void guess(double low, double high);
    // Learns one duration, of the kind `high` says it was.
    void learn(double value, bool high);

private:
    void recluster();

    static constexpr std::size_t kRecent = 16;
    double m_low;
    double m_high;
    bool m_confirmed = false;
    std::array<double, kRecent> m_recent{};
    std::size_t m_count = 0;
    std::size_t m_next = 0;
};

} // namespace tavy
