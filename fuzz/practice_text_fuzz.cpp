// Feeds arbitrary bytes to everything that reads practice text: the loader's line splitting,
// directive parsing and trimming, the Shift-JIS decoding and reduction, the repeat copy's encoding,
// and the data-file player with a practice that records instead of playing.
//
// The first input byte picks the practice settings (comment messages on or off, the stop point);
// the rest is the file.

#include "platform/cp932_codec.h"
#include "platform/cp932_reduction.h"
#include "platform/cp932_single_byte.h"
#include "practice/play_file.h"
#include "practice/practice_text.h"
#include "practice/text_lines.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tavy;

// A practice thread that accepts every byte and charges one unit per printable byte.
class RecordingPractice : public PracticeContext {
public:
    explicit RecordingPractice(int stop_after) : m_stop_after(stop_after) {}

    int SendChar(std::uint8_t c) override {
        if (m_stopped) return -1;
        if (m_stop_after >= 0 && ++m_sent >= m_stop_after) m_stopped = true;
        return c >= 0x20 ? 1 : 0;
    }
    void MarkStart() override {}
    void MarkEnd() override {}
    bool stopRequested() const override { return m_stopped; }
    void sleepMs(int) override {}
    void clearLoop() override {}
    bool wabun() const override { return false; }
    bool wabunAtStart() const override { return false; }
    int speedCpm() const override { return 50; }
    const std::string& charSet() const override { return m_char_set; }
    void setCharSet(std::string cp932) override { m_char_set = std::move(cp932); }
    int setting(SettingId id) const override { return id == SettingId::CM_Mode ? m_cm_mode : 0; }
    std::string settingBytes(SettingId) const override { return {}; }
    int nextKey() override { return -1; }
    PracticeText& practiceText() override { return m_text; }
    int GetRandom(int) override { return 0; }
    int RandomBelow(int) override { return 0; }
    void setStatusText(int, std::string_view) override {}
    void ShowComment(std::string_view cp932_line) override {
        if (cp932_line.size() > 1 + kCommentMessageBytes) std::abort();
        decodeCp932(cp932_line);
    }
    void showMessage(std::string_view) override {}

    int m_cm_mode = 1;

private:
    int m_stop_after;
    int m_sent = 0;
    bool m_stopped = false;
    std::string m_char_set;
    PracticeText m_text;
};

// A folder for the played file, removed when the fuzzer exits.
struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/tavy-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path = std::string(pattern) + "/";
    }
    ~TempFolder() { rmdir(path.c_str()); }
    std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The loader, from memory and through a file, with the same parsing.
    PracticeText text;
    text.replaceAll(TextLines::fromFileBytes(std::string(bytes)));
    text.ParseDirectives();
    text.TrimBlankLines();
    for (int i = -1; i <= text.lineCount(); ++i)
        text.line(i);
    text.viewLines();

    static const TempFolder temp;
    const std::string& folder = temp.path;
    const std::string path = folder + "FUZZ.TVY";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const int mode = text.LoadForView("FUZZ.TVY", folder) == 0 ? text.ParseDirectives() : -1;
    if (mode != 0 && (mode < 3 || mode > 7)) std::abort();

    // Shift-JIS: decoding, encoding back, the repeat copy, and the reduction of every pair.
    const std::string utf8 = decodeCp932(bytes);
    encodeCp932(utf8);
    practiceBytesFromDisplay(utf8);
    practiceBytesFromDisplay(bytes);
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto w = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) << 8 |
                                                  static_cast<std::uint8_t>(bytes[i + 1]));
        reduceToSingleByte(w);
    }

    // The data-file player.
    RecordingPractice practice((options & 0x80) ? static_cast<int>(options & 0x3F) : -1);
    practice.m_cm_mode = options & 1;
    const int played = PlayFile(practice, path);
    if (played != 0 && played != 1) std::abort();
    std::remove(path.c_str());
    return 0;
}
