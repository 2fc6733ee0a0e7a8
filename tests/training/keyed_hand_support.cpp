/*
 * Turns a text into key-down and key-up edges by looking up each character's dots and dashes and
 * moving one running clock past every mark and gap. The random scatter comes from a generator
 * seeded by the hand, so a failing test can be repeated with the same edges. Marks and gaps pass
 * through the same step, which keeps the edges in time order, alternating down and up.
 */
#include "keyed_hand_support.h"

#include "engine/code_entry.h"
#include "engine/code_tables.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

namespace tavy::test {

namespace {

// The elements of a character of the Latin table, first to last ('.' or '-').
std::string elementsOf(std::uint32_t code) {
    // The loop runs to the zero code that ends the table without stopping at a match, so the last
    // entry with this code wins.
    const CodeEntry* entry = nullptr;
    for (const CodeEntry* e = LatinTable; e->Code != 0; ++e)
        if (e->Code == code) entry = e;
    if (entry == nullptr) throw std::invalid_argument("no such character");
    std::string out;
    // Each element takes two bits with the last one lowest, hence the insertion at the front:
    // binary 0110 gives '-' first, then '.', and returns ".-".
    for (std::uint32_t p = entry->Pattern; p != 0; p >>= 2)
        out.insert(out.begin(), (p & 3) == 1 ? '.' : '-');
    return out;
}

} // namespace

std::vector<Edge> keyText(std::string_view text, const Hand& hand) {
    std::mt19937 rng(hand.seed);
    std::normal_distribution<double> scatter(0.0, hand.jitter);
    double t_ms = 1000;
    std::vector<Edge> edges;
    const auto advance = [&](double units) {
        const double jittered = units + (hand.jitter > 0 ? scatter(rng) : 0.0);
        // The floor of 0.1 unit keeps a large negative scatter from turning time back; at 60 ms
        // per unit a step lasts at least 6 ms.
        t_ms += std::max(jittered, 0.1) * hand.unit_ms;
    };
    // Rounding happens only here, on the way out, so rounding errors do not add up in t_ms.
    const auto at = [](double ms) { return static_cast<TimeNs>(std::llround(ms * kNsPerMs)); };
    bool first = true;
    bool word_gap = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            // A space only sets a flag, so several in a row make one word gap, and leading or
            // trailing ones add no time.
            word_gap = true;
            continue;
        }
        std::uint32_t code = static_cast<unsigned char>(text[i]);
        if (text[i] == '[') { // a prosign: its two letters, high byte second
            code = static_cast<unsigned char>(text[i + 1]) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 2])) << 8);
            // Leaves i on the closing bracket, which the loop's own increment then passes.
            i += 3;
        }
        if (!first) advance(word_gap ? hand.word_gap : hand.letter_gap);
        first = false;
        word_gap = false;
        const std::string elements = elementsOf(code);
        for (std::size_t e = 0; e < elements.size(); ++e) {
            if (e > 0) advance(hand.element_gap);
            edges.push_back({at(t_ms), true});
            advance(elements[e] == '.' ? hand.dot : hand.dash);
            edges.push_back({at(t_ms), false});
        }
    }
    return edges;
}

} // namespace tavy::test
