/*
 * Gives each character a weight that grows with its smoothed error rate, found by its text in the
 * statistics; the results keep the order of the input.
 */
#include "history/weak_character_picker.h"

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
        // With 8 sent and 5 correct the rate is (3 + 1) / 10 = 0.4 and the weight 2.6; with none
        // sent, 1/2 gives 3.
        const double error_rate = (sent - correct + 1.0) / (sent + 2.0);
        weights.push_back(1.0 + 4.0 * error_rate);
    }
    return weights;
}

} // namespace tavy
