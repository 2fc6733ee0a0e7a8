/*
 * Counts the threads by walking /proc/self/task, where Linux keeps one directory for each thread.
 */
#include "common/process_threads_support.h"

#include <filesystem>

namespace tavy::test {

int processThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace tavy::test
