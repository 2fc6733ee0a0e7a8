#include "history/weak_character_picker.h"

#include <cassert>
#include <numeric>

namespace tavy {

std::vector<double> characterWeights(const QStringList& characters,
                                     const std::vector<CharFigures>& statistics) {
    std::vector<double> weights;
    weights.reserve(static_cast<std::size_t>(characters.size()));
    for (const QString& character : characters) {
        int sent = 0;
        int correct = 0;
        for (const CharFigures& figures : statistics) {
            if (figures.character == character) {
                sent = figures.sent;
                correct = figures.correct;
                break;
            }
        }
        const double error_rate = (sent - correct + 1.0) / (sent + 2.0);
        weights.push_back(1.0 + 4.0 * error_rate);
    }
    return weights;
}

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
