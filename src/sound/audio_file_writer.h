#pragma once
// Writes the mixer's output to an audio file through libsndfile: 22050 Hz, two channels, the
// format named by the file's extension (.wav: 8-bit unsigned PCM; .flac: 8-bit FLAC; .ogg: Vorbis;
// .mp3: MPEG layer III where this libsndfile can write it).
//
// The samples are rounded to the 8-bit levels of the WAVE buffers first, so a .wav holds exactly
// what the slots sound. They are converted a block at a time and written in large blocks (a .wav
// as its own bytes), which keeps a long render cheap. The file is written under a temporary name
// beside the target and moved into place by close(), so no half-written file is ever left under the
// target's name.
//
// Thread: one at a time (the clock's thread while rendering).

#include <memory>
#include <string>

namespace tavy {

class AudioFileWriter {
public:
    // Opens `path` for writing. Returns null and a one-line reason (Japanese, naming the path) in
    // `error` when the extension is not one of the above or the file cannot be created.
    static std::unique_ptr<AudioFileWriter> open(const std::string& path, std::string& error);
    // Removes the temporary file when close() was never reached.
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Appends `frames` interleaved stereo frames (full scale +-1.0). False once writing failed;
    // later writes are then ignored and close() reports the failure.
    bool write(const float* stereo, int frames);
    // Finishes the file and moves it to its name. False, with a reason in `error`, when any write
    // or the finishing failed (the temporary file is then removed).
    bool close(std::string& error);

private:
    struct Impl;
    explicit AudioFileWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace tavy
