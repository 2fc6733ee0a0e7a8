/*
 * Encodes the whole memo in memory, then hands it to replaceFile in one call; the outcome comes
 * back as flags with a message ready to show.
 */
#include "host/memo_file.h"

#include "platform/cp932_codec.h"

#include <cstring>

namespace tavy {

std::string saveMemoQuestion(std::string_view path) {
    return "\"" + std::string(path) + "\" の\nファイルに練習画面を保存しますか？";
}

MemoSaveResult saveMemo(const std::string& path, const std::vector<std::string>& utf8_lines,
                        FileCalls& calls) {
    std::string bytes;
    int replaced = 0;
    for (const std::string& line : utf8_lines) {
        const Cp932Replaced encoded = encodeCp932Replacing(line);
        bytes += encoded.bytes;
        bytes += "\r\n";
        replaced += encoded.replaced;
    }
    MemoSaveResult result;
    if (const auto error = replaceFile(path, bytes, calls)) {
        result.message =
            "練習画面を保存できませんでした。\n" + error->path + "\n" + std::strerror(error->error);
        // saved and replaced are still false and 0 here, even if encoding had substituted
        // characters.
        return result;
    }
    result.saved = true;
    result.replaced = replaced;
    // Lines with 1 and 2 replaced characters report 3; with none, the message stays empty.
    if (replaced > 0) {
        result.message = "シフトJISで表せない文字 " + std::to_string(replaced) +
                         " 個を「?」に置き換えて保存しました。";
    }
    return result;
}

} // namespace tavy
