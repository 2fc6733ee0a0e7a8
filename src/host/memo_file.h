#pragma once
// Saving the practice memo as a text file: every line in code page 932 (Shift-JIS), each ended by
// CR LF, replacing the file as a whole. A character code page 932 cannot hold is written as "?" and
// counted, so the user is told; a save that fails leaves any existing file untouched.

#include "platform/file_replacement.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavy {

inline constexpr std::string_view kSaveMemoCaption = "テキストファイルに保存";

// The confirmation: the path between double quotes, a blank, then the question on a new line.
std::string saveMemoQuestion(std::string_view path);

struct MemoSaveResult {
    bool saved = false;
    int replaced = 0;    // characters written as "?"
    std::string message; // for the user: why the save failed, or what was replaced; else empty
};

// Writes the memo's lines (UTF-8) to `path`.
MemoSaveResult saveMemo(const std::string& path, const std::vector<std::string>& utf8_lines,
                        FileCalls& calls = systemFileCalls());

} // namespace tavy
