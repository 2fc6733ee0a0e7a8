#pragma once
// Notices a timed run that can never end: one whose every piece of text (each line of a word list,
// each character of a character set) is sent without a sound, so the time budget never shrinks and
// the run would loop without ever waiting.
//
// What a silent piece does depends only on its bytes and on the alphabet it starts in (a piece that
// could switch the alphabet through a bracketed sign has sounding letters). So the run is endless
// once, since the last sound, every piece has been seen silent starting in the current alphabet and
// either none of them leaves that alphabet or every piece has also been seen silent starting in the
// other one.

#include <array>
#include <vector>

namespace tavy {

class SilenceWatch {
public:
    // Watches `pieces` pieces, numbered 0 .. pieces-1; only they count.
    explicit SilenceWatch(int pieces);

    // Records a piece sent: the units it used, the alphabet before and after it.
    void sent(int piece, int units, bool wabun_before, bool wabun_after);

    // True when no sound can come any more, starting in alphabet `wabun`. Always true for no
    // pieces.
    bool endless(bool wabun) const;

private:
    struct Seen {
        std::vector<bool> silent; // by piece: seen silent starting in this alphabet
        int silent_count = 0;
        int leaving_count = 0; // silent pieces that changed the alphabet
    };

    void reset();
    bool allSilent(const Seen& seen) const {
        return seen.silent_count == static_cast<int>(seen.silent.size());
    }

    std::array<Seen, 2> m_seen; // index 0 Latin, 1 Wabun
};

} // namespace tavy
