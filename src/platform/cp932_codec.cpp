#include "platform/cp932_codec.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace tavy {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter openConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    // glibc always carries CP932; its absence is a broken installation, not a user's error.
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert CP932");
    return Converter(cd);
}

// Converts as much of `in` as is valid, appending to `out`; stops at the first invalid or
// incomplete sequence and returns how many input bytes were consumed.
std::size_t convertValid(iconv_t cd, std::string_view in, std::string& out) {
    char* in_ptr = const_cast<char*>(in.data()); // iconv's signature; it never writes the input
    std::size_t in_left = in.size();
    char buffer[1024];
    while (in_left > 0) {
        char* out_ptr = buffer;
        std::size_t out_left = sizeof buffer;
        const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
        out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
        if (rc != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        break;                                         // EILSEQ or EINVAL
    }
    return in.size() - in_left;
}

// The length of the UTF-8 character at the start of `text`; 1 for a byte that starts none.
std::size_t utf8CharLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 1;
    if (length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

} // namespace

std::string decodeCp932(std::string_view cp932) {
    const Converter cd = openConverter("UTF-8", "CP932");
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    while (!cp932.empty()) {
        const std::size_t done = convertValid(static_cast<iconv_t>(cd.get()), cp932, out);
        cp932.remove_prefix(done);
        if (cp932.empty()) break;
        out += kReplacement;
        cp932.remove_prefix(1);
    }
    return out;
}

std::optional<std::string> encodeCp932(std::string_view utf8) {
    const Converter cd = openConverter("CP932", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    if (convertValid(static_cast<iconv_t>(cd.get()), utf8, out) != utf8.size()) return std::nullopt;
    return out;
}

Cp932Replaced encodeCp932Replacing(std::string_view utf8) {
    const Converter cd = openConverter("CP932", "UTF-8");
    Cp932Replaced out;
    out.bytes.reserve(utf8.size());
    while (!utf8.empty()) {
        utf8.remove_prefix(convertValid(static_cast<iconv_t>(cd.get()), utf8, out.bytes));
        if (utf8.empty()) break;
        out.bytes += '?';
        ++out.replaced;
        utf8.remove_prefix(utf8CharLength(utf8));
    }
    return out;
}

std::optional<std::string> encodeCp932Lines(const std::vector<std::string>& utf8_lines) {
    std::string file;
    for (const std::string& line : utf8_lines) {
        const auto bytes = encodeCp932(line);
        if (!bytes) return std::nullopt;
        file += *bytes;
        file += "\r\n";
    }
    return file;
}

} // namespace tavy
