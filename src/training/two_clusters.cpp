#include "training/two_clusters.h"

#include <algorithm>
#include <cmath>

namespace tavy {

namespace {
// Weight of a new duration in the running means: about the last ten elements of each kind, so
// the scatter of single elements barely moves the threshold while a change of speed is followed
// within a few characters.
constexpr double kLearnRate = 0.1;
// A split is clear when the long group is at least this many times the short one (dash/dot and
// letter/element gap are 3 on paper) ...
constexpr double kClearRatio = 2.0;
// ... both groups hold at least this many durations (fewer for the first split, so a new hand
// is found within its first character or two) ...
constexpr std::size_t kLeastGroup = 3;
constexpr std::size_t kLeastFirstGroup = 2;
// ... and, to replace means already confirmed, the groups are this far apart for their scatter.
constexpr double kSeparationSpreads = 3.0;
} // namespace

void TwoClusters::guess(double low, double high) {
    if (m_confirmed) return;
    m_low = low;
    m_high = high;
}

void TwoClusters::learn(double value, bool high) {
    double& mean = high ? m_high : m_low;
    mean += kLearnRate * (value - mean);
    m_recent[m_next] = value;
    m_next = (m_next + 1) % kRecent;
    m_count = std::min(m_count + 1, kRecent);
    recluster();
}

void TwoClusters::recluster() {
    const std::size_t least = m_confirmed ? kLeastGroup : kLeastFirstGroup;
    if (m_count < 2 * least) return;
    std::array<double, kRecent> sorted = m_recent;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(m_count);
    std::sort(sorted.begin(), end);
    double total = 0;
    for (auto it = sorted.begin(); it != end; ++it)
        total += *it;

    // The split with the largest variance between the groups.
    std::size_t best = 0;
    double best_score = -1;
    double prefix = 0;
    for (std::size_t k = 1; k < m_count; ++k) {
        prefix += sorted[k - 1];
        const double n_low = static_cast<double>(k);
        const double n_high = static_cast<double>(m_count - k);
        const double mean_low = prefix / n_low;
        const double mean_high = (total - prefix) / n_high;
        const double score = n_low * n_high * (mean_high - mean_low) * (mean_high - mean_low);
        if (score > best_score) {
            best_score = score;
            best = k;
        }
    }
    if (best < least || m_count - best < least) return;

    const auto spread = [&](std::size_t from, std::size_t to, double& mean) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += sorted[i];
        mean = sum / static_cast<double>(to - from);
        double squares = 0;
        for (std::size_t i = from; i < to; ++i)
            squares += (sorted[i] - mean) * (sorted[i] - mean);
        return std::sqrt(squares / static_cast<double>(to - from));
    };
    double low = 0;
    double high = 0;
    const double spread_low = spread(0, best, low);
    const double spread_high = spread(best, m_count, high);
    if (low <= 0 || high < kClearRatio * low) return;

    if (!m_confirmed) {
        m_confirmed = true;
        m_low = low;
        m_high = high;
        return;
    }
    const double t = threshold();
    const bool lost = t <= sorted[best - 1] || t > sorted[best];
    if (lost && high - low > kSeparationSpreads * (spread_low + spread_high)) {
        m_low = low;
        m_high = high;
    }
}

} // namespace tavy
