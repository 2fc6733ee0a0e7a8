#pragma once
// `tavy-cli decode --decoder adaptive`: the key script's edges, with their own times, decoded by
// the decoder that learns the hand, starting from the --speed given (the decoder's own guess
// otherwise). It writes the timeline's "show" events as the send practice
// would post them and, with --timing, the sending feedback: an "element" event for every element
// the decoder measured and a "timing" summary at the end. It reads the edges as they stand, so
// there is no practice thread, no sound and no memo.

#include "cli/key_script.h"
#include "cli/session_options.h"

#include <iosfwd>
#include <vector>

namespace tavy {

// Returns the exit status (see cli_app.h).
int runAdaptiveDecode(const DecodeOptions& options, const std::vector<KeyChange>& keys,
                      std::ostream& out, std::ostream& err);

} // namespace tavy
