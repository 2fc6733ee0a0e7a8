#include "sound/audio_file_writer.h"

#include "sound/mixer.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// One frame value as the 8-bit level it rounds to, centred on 0 and scaled to 16 bits, so that
// libsndfile's 16-to-8-bit conversion gives back exactly that level.
short toLevel(float x) {
    const long level = std::clamp(std::lround(x * 128.0f), -128L, 127L);
    return static_cast<short>(level * 256);
}

} // namespace

struct AudioFileWriter::Impl {
    std::string path;
    std::string temp_path;
    SNDFILE* file = nullptr;
    bool failed = false;
    std::array<short, 2 * 1024> levels{};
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
    const int chunk_frames = static_cast<int>(impl.levels.size() / 2);
    for (int done = 0; done < frames; done += chunk_frames) {
        const int n = std::min(chunk_frames, frames - done);
        std::transform(stereo + 2 * done, stereo + 2 * (done + n), impl.levels.begin(), toLevel);
        if (sf_writef_short(impl.file, impl.levels.data(), n) != n) {
            impl.failed = true;
            return false;
        }
    }
    return true;
}

bool AudioFileWriter::close(std::string& error) {
    Impl& impl = *m_impl;
    if (!impl.file) {
        error = "音声ファイルはすでに閉じています: " + impl.path;
        return false;
    }
    const bool written = !impl.failed;
    const bool closed = sf_close(impl.file) == 0;
    impl.file = nullptr;
    if (written && closed && std::rename(impl.temp_path.c_str(), impl.path.c_str()) == 0)
        return true;
    error = "音声ファイルを書き込めません: " + impl.path;
    std::remove(impl.temp_path.c_str());
    return false;
}

} // namespace tavy
