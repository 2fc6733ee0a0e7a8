#pragma once
// The resident memory of this process, for the benchmarks' figures.

#include <fstream>

#include <unistd.h>

// In MiB, from /proc/self/statm.
inline double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size_pages = 0;
    long resident_pages = 0;
    statm >> size_pages >> resident_pages;
    return static_cast<double>(resident_pages) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}
