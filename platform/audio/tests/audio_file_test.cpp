// Sound-file reading: a header with more channels than a reader takes is
// refused with its reason, and the decoders' notes are muted only while the
// guard lives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioFile.h"

namespace {

using nw::platform::audio::DecoderNotesMuted;
using nw::platform::audio::readMonoFile824;
using nw::platform::audio::Sample824;

// The process ID keeps test runs side by side from sharing a file. Within one process a name gives
// the same path again, so each test removes its file.
std::string tempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/nw-audio-file-" + std::to_string(::getpid()) + "-" + name;
}

// A mono 16-bit WAV of `frames` frames whose format chunk then claims
// `channels` channels (nothing else changed, as a damaged header would).
void writeWav(const std::string& path, int channels, int frames) {
    // Appends the n lowest bytes of v, lowest first, as RIFF wants: 44100 in four bytes is AC 44
    // 00 00.
    auto put = [](std::string& b, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    std::string b = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8, plus two bytes a
    // frame.
    put(b, static_cast<std::uint32_t>(36 + 2 * frames), 4);
    b += "WAVEfmt ";
    put(b, 16, 4);
    put(b, 1, 2);
    // The one field that follows the argument; the byte rate and frame size below stay those of
    // mono.
    put(b, static_cast<std::uint32_t>(channels), 2);
    put(b, 44100, 4);
    put(b, 88200, 4);
    put(b, 2, 2);
    put(b, 16, 2);
    b += "data";
    put(b, static_cast<std::uint32_t>(2 * frames), 4);
    for (int i = 0; i < frames; ++i) put(b, static_cast<std::uint32_t>(i * 100) & 0xffff, 2);
    std::ofstream(path, std::ios::binary) << b;
}

}  // namespace

TEST(AudioFile, ChannelCountsAReaderTakes) {
    const struct {
        // 256 is the last count taken and 257 the first refused, so the limit is pinned from both
        // sides.
        int channels;
        bool read;
    } cases[] = {{1, true}, {256, true}, {257, false}, {1000, false}};
    for (const auto& c : cases) {
        const std::string path = tempPath("channels.wav");
        writeWav(path, c.channels, 44100);
        std::vector<Sample824> out;
        std::string error;
        EXPECT_EQ(readMonoFile824(path, 44100, out, &error), c.read) << c.channels << ": " << error;
        if (!c.read) {
            EXPECT_NE(error.find("claims " + std::to_string(c.channels) + " channels"), std::string::npos) << error;
            // Searching backwards from position 0 can match only at the start, so the message must
            // begin with the path.
            EXPECT_EQ(error.rfind(path + ": not readable audio", 0), 0u) << error;
        }
        std::remove(path.c_str());
    }
}

TEST(AudioFile, DecoderNotesAreMutedOnlyWhileTheGuardLives) {
    const std::string path = tempPath("stderr.txt");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // A copy of the real stderr, kept so it can be put back before the results are checked.
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(file, STDERR_FILENO), 0);
    std::fputs("before ", stderr);
    {
        const DecoderNotesMuted muted;
        std::fputs("muted ", stderr);
        // Written straight to the descriptor, past stdio, so muting the stdio stream alone would
        // not pass.
        ASSERT_EQ(::write(STDERR_FILENO, "raw ", 4), 4);
    }
    std::fputs("after", stderr);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    std::ifstream in(path);
    const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_EQ(seen, "before after");
}
