// The environment every test executable runs in, however it is started (ctest, a debugger, by
// hand): Qt without a display, SDL without a sound card, and where the built program lies.

#include <cstdlib>

namespace {

const bool kEnvironmentSet = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("TAVY_BIN_DIR", TAVY_TEST_BIN_DIR, 0);
    return true;
}();

} // namespace

// Read by ThreadSanitizer at start-up in the sanitizer build; unused elsewhere.
// FluidSynth loads a SoundFont's samples on OpenMP worker threads. The OpenMP runtime is not built
// for ThreadSanitizer, so the sanitizer cannot see its synchronisation and reports the runtime's
// own memory handling as races; those reports, and only those, are set aside.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libgomp.so.1\n";
}
