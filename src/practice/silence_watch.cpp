/*
 * Records, for each starting alphabet, which pieces were silent since the last sound. `sent` keeps
 * the counters and `endless` only compares them.
 */
#include "practice/silence_watch.h"

#include <algorithm>

namespace tavy {

SilenceWatch::SilenceWatch(int pieces) {
    for (Seen& seen : m_seen)
        seen.silent.assign(static_cast<std::size_t>(std::max(pieces, 0)), false);
}

void SilenceWatch::sent(int piece, int units, bool wabun_before, bool wabun_after) {
    if (units > 0) {
        reset();
        return;
    }
    Seen& seen = m_seen[wabun_before ? 1 : 0];
    if (piece < 0 || piece >= static_cast<int>(seen.silent.size())) return;
    const auto index = static_cast<std::size_t>(piece);
    // A piece counts once per alphabet, so silent_count reaches the piece count only when all were
    // seen.
    if (seen.silent[index]) return;
    seen.silent[index] = true;
    ++seen.silent_count;
    if (wabun_after != wabun_before) ++seen.leaving_count;
}

bool SilenceWatch::endless(bool wabun) const {
    const Seen& here = m_seen[wabun ? 1 : 0];
    const Seen& other = m_seen[wabun ? 0 : 1];
    // With 3 pieces silent from Latin and one of them leaving it, all 3 must also be silent from
    // Wabun.
    return allSilent(here) && (here.leaving_count == 0 || allSilent(other));
}

void SilenceWatch::reset() {
    for (Seen& seen : m_seen) {
        std::fill(seen.silent.begin(), seen.silent.end(), false);
        seen.silent_count = 0;
        seen.leaving_count = 0;
    }
}

} // namespace tavy
