// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pulse_audio_device.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavy {
namespace {

// Renders nothing and leaves the buffer as it is; open() takes a renderer by reference, so the
// test needs one even though it expects no device.
class SilentRenderer : public AudioDevice::Renderer {
public:
    void renderAudio(float*, int) noexcept override {}
};

// A socket that takes every connection (the kernel's backlog does) and never says a word, as a
// hung sound server would.
class MuteServer {
public:
    MuteServer() {
        // The process id in the name keeps test processes running side by side from sharing a
        // socket.
        m_path = std::filesystem::temp_directory_path() /
                 ("tavy-mute-server-" + std::to_string(::getpid()));
        // bind() refuses a path that already exists, so a socket file left by an earlier run with
        // the same process id has to go first.
        std::filesystem::remove(m_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // copy() writes no terminator; the zeroed struct and the last byte held back supply it.
        m_path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_fd, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << m_path;
    }
    ~MuteServer() {
        ::close(m_fd);
        // Closing a Unix socket leaves its file behind.
        std::filesystem::remove(m_path);
    }
    // A copy would close the same descriptor twice.
    MuteServer(const MuteServer&) = delete;
    MuteServer& operator=(const MuteServer&) = delete;

    std::string address() const { return "unix:" + m_path.string(); }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

TEST(PulseAudioDeviceTest, open_serverThatNeverAnswers_failsInsteadOfHanging) {
    MuteServer server;
    const char* old = std::getenv("PULSE_SERVER");
    // Copied because setenv() may invalidate what getenv() returned; from here on, old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("PULSE_SERVER", server.address().c_str(), 1);

    SilentRenderer renderer;
    std::string error;
    const auto begun = std::chrono::steady_clock::now();
    const auto device = PulseAudioDevice::open(22050, 256, AudioUse::Listening, renderer, error);
    const auto waited = std::chrono::steady_clock::now() - begun;

    if (old)
        ::setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        ::unsetenv("PULSE_SERVER");
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(error.empty());
    // Bounded: the caller then falls back to SDL rather than waiting for ever.
    EXPECT_LT(waited, std::chrono::seconds(30));
}

} // namespace
} // namespace tavy
