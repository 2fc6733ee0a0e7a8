#include "practice/play_file.h"

#include "platform/cp932_reduction.h"
#include "practice/data_path.h"
#include "practice/regular_file.h"

#include <cstdint>

namespace tavy {

namespace {

constexpr std::string_view kCannotOpenFile = "ファイルが\nオープンできません";
constexpr int kStatusTitle = 0;
constexpr int kLineFeed = '\n';
constexpr int kCarriageReturn = '\r';
constexpr int kCommentStart = ';';
constexpr int kMessageStart = '|';
constexpr std::uint16_t kFullWidthWi = 0x8390; // ヰ
constexpr std::uint16_t kFullWidthWe = 0x8391; // ヱ
constexpr std::uint8_t kWiByte = 0x60;
constexpr std::uint8_t kWeByte = 0x7E;

enum class Comment { None, Plain, Message };

// Reads the file as text: CR LF comes as a single LF (a lone CR stays).
class TextReader {
public:
    explicit TextReader(RegularFile& file) : m_file(file) {}
    int next() {
        int c = m_pending;
        m_pending = EOF;
        if (c == EOF) c = m_file.getByte();
        if (c != kCarriageReturn) return c;
        const int after = m_file.getByte();
        if (after == kLineFeed) return kLineFeed;
        m_pending = after;
        return c;
    }

private:
    RegularFile& m_file;
    int m_pending = EOF;
};

// Shows a finished comment message when the user wants them; like a C string, it ends at a NUL.
void showCommentMessage(PracticeContext& practice, const std::string& comment_line) {
    if (practice.setting(SettingId::CM_Mode) == 0) return;
    practice.ShowComment(comment_line.substr(0, comment_line.find('\0')));
}

std::uint8_t upperCase(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

} // namespace

int PlayFile(PracticeContext& practice, const std::string& path) {
    auto file = RegularFile::open(path);
    if (!file) {
        practice.showMessage(path + std::string(kCannotOpenFile));
        return -1;
    }
    practice.setStatusText(kStatusTitle, shortenPathForStatus(path));

    TextReader reader(*file);
    Comment comment = Comment::None;
    // The comment-message line: ';' and then the message, at most kCommentMessageBytes of it.
    std::string comment_line = ";";
    for (;;) {
        // The practice also ends a file that never sounds (a long run of bytes without a code),
        // not only one that fills the queue.
        if (practice.stopRequested()) return 1;
        int c = reader.next();
        if (c == EOF) {
            // A message on the last line, without a line end, is shown all the same.
            if (comment == Comment::Message) showCommentMessage(practice, comment_line);
            practice.SendChar(kLineFeed);
            return 0;
        }
        if (comment != Comment::None) {
            if (c == kMessageStart) {
                comment = Comment::Message;
            } else if (c == kLineFeed) {
                if (comment == Comment::Message) showCommentMessage(practice, comment_line);
                comment = Comment::None;
                comment_line.resize(1);
            } else if (comment == Comment::Message &&
                       comment_line.size() <= static_cast<std::size_t>(kCommentMessageBytes)) {
                comment_line += static_cast<char>(c);
            }
            continue;
        }
        if (c == kCommentStart) {
            comment = Comment::Plain;
            continue;
        }
        if (isCp932LeadByte(static_cast<std::uint8_t>(c))) {
            const int c2 = reader.next();
            if (c2 == EOF) continue; // a lone lead byte at the end: the next read ends the file
            if (isCp932TrailByte(static_cast<std::uint8_t>(c2))) {
                const auto w = static_cast<std::uint16_t>(c << 8 | c2);
                if (w == kFullWidthWi) {
                    c = kWiByte;
                } else if (w == kFullWidthWe) {
                    c = kWeByte;
                } else if (const auto single = reduceToSingleByte(w)) {
                    c = *single;
                } else {
                    continue; // no single-byte form
                }
            } else {
                c = c2; // the lead byte alone is dropped
            }
        }
        if (practice.SendChar(upperCase(static_cast<std::uint8_t>(c))) < 0) return 1;
    }
}

} // namespace tavy
