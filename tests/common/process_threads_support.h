#pragma once
// The number of threads this process runs now, from /proc/self/task: a test sees whether a call
// started one.

namespace tavy::test {

int processThreadCount();

} // namespace tavy::test
