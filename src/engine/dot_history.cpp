#include "engine/dot_history.h"

namespace tavy {

int DotHistory::AverageDot(int sample) {
    if (m_position < 0) {
        m_samples[0] = m_samples[1] = m_samples[2] = sample;
    }
    // The position steps down through 3, 2, 1, 0 and round again.
    m_position = m_position <= 0 ? 3 : m_position - 1;
    m_samples[m_position] = sample;
    return (m_samples[0] + m_samples[1] + m_samples[2] + m_samples[3]) >> 2;
}

DotHistory& programDotHistory() {
    static DotHistory history;
    return history;
}

} // namespace tavy
