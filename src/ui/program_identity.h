#pragma once
// The program's identity: the title (window caption stem, task-bar text, single-instance message),
// the revision and its date.

namespace tavy {

inline constexpr const char* kProgramTitle = "TAVY-Pro";
inline constexpr const char* kProgramRevision = "Rev2.56";
inline constexpr const char* kProgramDate = "2006/02/19";

} // namespace tavy
