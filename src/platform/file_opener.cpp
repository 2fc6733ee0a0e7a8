/*
 * Hands its arguments straight to ::open, leaving result and errno untouched.
 */
#include "platform/file_opener.h"

#include <fcntl.h>

namespace tavy {

int systemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

} // namespace tavy
