#include "sound/audio_file_writer.h"

#include "sound/mixer.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavy {

namespace {

// The libsndfile format for a file name, 0 when the extension names none we write.
int formatForPath(const std::string& path) {
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return 0;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "wav") return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    if (ext == "flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_S8;
    if (ext == "ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (ext == "mp3") return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    return 0;
}

// Frames gathered before one write to the file: 256 Ki frames, 512 KiB of 8-bit WAV (about 12 s of
// audio), so a long render costs few system calls.
constexpr std::size_t kBlockFrames = 256 * 1024;

// A sample (full scale +-1.0) as the 8-bit level it rounds to, centred on 0: clamped to
// -128..127, then rounded half away from zero as lround does. Plain arithmetic without a library
// call or a branch, so the conversion loop vectorises; the part after the point is exact in float,
// so no value rounds differently from lround.
inline int levelOf(float x) {
    float y = x * 128.0f;
    y = y > -128.0f ? y : -128.0f; // NaN goes to -128 too
    y = y < 127.0f ? y : 127.0f;
    const int whole = static_cast<int>(y); // toward zero
    const float rest = y - static_cast<float>(whole);
    return whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

// Converts n samples with `level` (int -> T).
template <typename T, typename Level>
void convert(const float* in, T* out, std::size_t n, Level level) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<T>(level(levelOf(in[i])));
}

// The bytes of an 8-bit WAV (the level + 128). With SSE2, 16 samples at a time by the same steps
// as levelOf (MAXPS and MINPS give its comparisons exactly, NaN included), packed to bytes with
// saturating packs the values never reach: the compiler's own vectorisation of convert() spends
// most of its time narrowing 32-bit lanes one mask at a time.
void convertToBytes(const float* in, std::uint8_t* out, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(128.0f);
    const __m128 low = _mm_set1_ps(-128.0f);
    const __m128 high = _mm_set1_ps(127.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 minus_half = _mm_set1_ps(-0.5f);
    const __m128i centre = _mm_set1_epi32(128);
    const auto bytesOf4 = [&](const float* four) {
        __m128 y = _mm_mul_ps(_mm_loadu_ps(four), scale);
        y = _mm_min_ps(_mm_max_ps(y, low), high);
        const __m128i whole = _mm_cvttps_epi32(y);
        const __m128 rest = _mm_sub_ps(y, _mm_cvtepi32_ps(whole));
        // A true comparison is -1 in every bit: subtracting it adds one.
        __m128i level = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, half)));
        level = _mm_add_epi32(level, _mm_castps_si128(_mm_cmple_ps(rest, minus_half)));
        return _mm_add_epi32(level, centre);
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i low8 = _mm_packs_epi32(bytesOf4(in + i), bytesOf4(in + i + 4));
        const __m128i high8 = _mm_packs_epi32(bytesOf4(in + i + 8), bytesOf4(in + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low8, high8));
    }
#endif
    convert(in + i, out + i, n - i, [](int l) { return l + 128; });
}

} // namespace

// The samples of a block as the 8-bit levels. An 8-bit WAV gets them as its own bytes (unsigned,
// 128 the centre) written raw; every other format as 16-bit values (the level times 256), so the
// encoder's conversion gives back exactly that level.
struct AudioFileWriter::Impl {
    std::string path;
    std::string temp_path;
    SNDFILE* file = nullptr;
    bool failed = false;
    bool raw_bytes = false;          // an 8-bit WAV
    std::vector<std::uint8_t> bytes; // one block, when raw_bytes
    std::vector<short> shorts;       // one block, otherwise
    std::size_t held = 0;            // samples of the block filled

    bool flush() {
        if (failed) return false;
        if (raw_bytes) {
            const auto n = static_cast<sf_count_t>(held);
            failed = n > 0 && sf_write_raw(file, bytes.data(), n) != n;
        } else {
            const auto n = static_cast<sf_count_t>(held / 2);
            failed = n > 0 && sf_writef_short(file, shorts.data(), n) != n;
        }
        held = 0;
        return !failed;
    }
};

std::unique_ptr<AudioFileWriter> AudioFileWriter::open(const std::string& path,
                                                       std::string& error) {
    SF_INFO info{};
    info.samplerate = kMixerRateHz;
    info.channels = 2;
    info.format = formatForPath(path);
    if (info.format == 0) {
        error =
            "音声ファイルの形式は拡張子 .wav .flac .ogg .mp3 のどれかで指定してください: " + path;
        return nullptr;
    }
    if (!sf_format_check(&info)) {
        error = "この環境ではこの形式の音声ファイルを書き出せません: " + path;
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->raw_bytes = info.format == (SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    if (impl->raw_bytes)
        impl->bytes.resize(2 * kBlockFrames);
    else
        impl->shorts.resize(2 * kBlockFrames);
    impl->temp_path = path + ".XXXXXX";
    const int fd = mkstemp(impl->temp_path.data());
    if (fd < 0) {
        error = "音声ファイルを作成できません: " + path + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    impl->file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!impl->file) {
        error = "音声ファイルを作成できません: " + path + " (" + sf_strerror(nullptr) + ")";
        ::close(fd);
        std::remove(impl->temp_path.c_str());
        return nullptr;
    }
    return std::unique_ptr<AudioFileWriter>(new AudioFileWriter(std::move(impl)));
}

AudioFileWriter::AudioFileWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

AudioFileWriter::~AudioFileWriter() {
    if (!m_impl->file) return;
    sf_close(m_impl->file);
    std::remove(m_impl->temp_path.c_str());
}

bool AudioFileWriter::write(const float* stereo, int frames) {
    Impl& impl = *m_impl;
    if (impl.failed || !impl.file) return false;
    std::size_t samples = 2 * static_cast<std::size_t>(std::max(frames, 0));
    while (samples > 0) {
        const std::size_t n = std::min(samples, 2 * kBlockFrames - impl.held);
        if (impl.raw_bytes)
            convertToBytes(stereo, impl.bytes.data() + impl.held, n);
        else
            convert(stereo, impl.shorts.data() + impl.held, n, [](int l) { return l * 256; });
        impl.held += n;
        stereo += n;
        samples -= n;
        if (impl.held == 2 * kBlockFrames && !impl.flush()) return false;
    }
    return true;
}

bool AudioFileWriter::close(std::string& error) {
    Impl& impl = *m_impl;
    if (!impl.file) {
        error = "音声ファイルはすでに閉じています: " + impl.path;
        return false;
    }
    const bool written = impl.flush();
    const bool closed = sf_close(impl.file) == 0;
    impl.file = nullptr;
    if (written && closed && std::rename(impl.temp_path.c_str(), impl.path.c_str()) == 0)
        return true;
    error = "音声ファイルを書き込めません: " + impl.path;
    std::remove(impl.temp_path.c_str());
    return false;
}

} // namespace tavy
