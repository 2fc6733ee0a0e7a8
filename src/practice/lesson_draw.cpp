#include "practice/lesson_draw.h"

#include <cassert>
#include <numeric>

namespace tavy {

std::size_t pickWeighted(const std::vector<double>& weights, double u) {
    assert(!weights.empty());
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    double edge = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        edge += weights[i] / total;
        if (u < edge) return i;
    }
    // Rounding may leave the last edge a hair below 1.
    return weights.size() - 1;
}

} // namespace tavy
