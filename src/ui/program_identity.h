#pragma once
// The program's identity: the title (window caption stem, task-bar text, single-instance message),
// the revision and its date.

namespace tavy {

inline constexpr const char* kProgramTitle = "TAVY-Pro";
inline constexpr const char* kProgramRevision = "Rev2.56";
inline constexpr const char* kProgramDate = "2006/02/19";
// The two banner lines the practice memo starts with.
inline constexpr const char* kProgramDescription =
    "TAVY-Pro モールス符号（CW）受信・送信練習プログラム Linux版";
inline constexpr const char* kProgramNotice =
    "スタートで練習を始めます。練習の内容はこの画面に残り、テキストファイルに保存できます。";

} // namespace tavy
