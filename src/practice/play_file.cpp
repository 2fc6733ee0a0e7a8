#include "practice/play_file.h"

#include "platform/cp932_reduction.h"
#include "practice/data_path.h"
#include "practice/regular_file.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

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

// Reads the file as text: CR LF comes as a single LF (a lone CR stays). Bytes read ahead can be
// given back.
class TextReader {
public:
    explicit TextReader(RegularFile& file) : m_file(file) {}
    int next() {
        const int c = take();
        if (c != kCarriageReturn) return c;
        const int after = take();
        if (after == kLineFeed) return kLineFeed;
        pushBack(after);
        return c;
    }

    // Gives back a byte that next() returned; the next call returns it again. EOF needs no giving
    // back: the file keeps returning it.
    void pushBack(int c) {
        if (c != EOF) m_pending[m_pending_count++] = c;
    }

private:
    int take() { return m_pending_count > 0 ? m_pending[--m_pending_count] : m_file.getByte(); }

    RegularFile& m_file;
    // At most a byte after a lone CR and that CR given back.
    std::array<int, 2> m_pending{};
    int m_pending_count = 0;
};

// Shows a finished comment message when the user wants them; like a C string, it ends at a NUL.
void showCommentMessage(PracticeContext& practice, const std::string& comment_line) {
    if (practice.setting(SettingId::CM_Mode) == 0) return;
    practice.ShowComment(comment_line.substr(0, comment_line.find('\0')));
}

// Adds one character to the message unless the message is full. A full message keeps
// kCommentMessageBytes bytes; a double-byte character that would cross that end is dropped whole.
void appendToMessage(std::string& comment_line, std::string_view character) {
    const std::size_t full = 1 + static_cast<std::size_t>(kCommentMessageBytes); // ';' + message
    if (comment_line.size() + character.size() <= full) comment_line += character;
}

std::uint8_t upperCase(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

} // namespace

int PlayFile(PracticeContext& practice, const std::string& path) {
    auto opened = RegularFile::open(path);
    RegularFile* file = std::get_if<RegularFile>(&opened);
    if (file == nullptr) {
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
            // A comment is read as Shift-JIS text: a lead byte takes its trail byte along, so the
            // second byte of a character such as "－" (0x81 0x7C) never opens a message.
            std::string character(1, static_cast<char>(c));
            if (isCp932LeadByte(static_cast<std::uint8_t>(c))) {
                const int c2 = reader.next();
                if (c2 != EOF && isCp932TrailByte(static_cast<std::uint8_t>(c2))) {
                    character += static_cast<char>(c2);
                } else {
                    reader.pushBack(c2); // not a trail byte: read on its own
                }
            }
            if (character.size() == 2) {
                if (comment == Comment::Message) appendToMessage(comment_line, character);
            } else if (c == kMessageStart) {
                comment = Comment::Message;
            } else if (c == kLineFeed) {
                if (comment == Comment::Message) showCommentMessage(practice, comment_line);
                comment = Comment::None;
                comment_line.resize(1);
            } else if (comment == Comment::Message) {
                appendToMessage(comment_line, character);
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
