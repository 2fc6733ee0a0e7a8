#pragma once
// How a file is opened, with ::open's contract: a descriptor, or -1 with errno set. The program
// always opens through the system; a test hands in an opener that fails with a chosen errno, so a
// refusal (no permission) is shown whoever runs the test, the superuser included.

#include <sys/types.h>

namespace tavy {

using FileOpener = int (*)(const char* path, int flags, mode_t mode);

// ::open itself.
int systemOpen(const char* path, int flags, mode_t mode);

} // namespace tavy
