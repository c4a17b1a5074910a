// The converter over the file layer, checked with sox and soxi: the channel
// rule for Apple Lossless, an empty source, an existing destination, a
// source that cannot be decoded, and failures that must leave no partial
// file under the destination's name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "audiolib/AudioConverter.h"
#include "audiolib/AudioLibraryFileManager.h"
#include "audiolib/tests/support/SoxFiles.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::audiolib {
namespace {
namespace fs = std::filesystem;
using namespace platform::audio;
using testing::soxi;

class AudioConverterTest : public ::testing::Test {
protected:
    // Runs before each test body, so the bodies can use sox and soxi without checking for them.
    void SetUp() override { NW_REQUIRE_AVAILABLE(testing::missingSoxTools()); }
    fs::path dir() const { return home_.root(); }
    nw::testing::TestHome home_;
};

// The format is passed by reference because the converter may change it: a request for two
// channels of Apple Lossless from a mono source comes back as one.
AudioStatus convert(const fs::path& from, const fs::path& to, AudioStreamFormat& format, AudioFileType type) {
    AudioConverter converter;
    return converter.convertFrom(from, to, format, type);
}

// The channel count and bits a CAF file's "desc" chunk holds, read by Python.
std::string cafDescription(const fs::path& file) {
    // Skips the 8-byte CAF header, then goes from chunk to chunk: a 4-byte type and an 8-byte
    // big-endian size come before each body. The 32 bytes of "desc" give the printed format,
    // channel count and rate, such as "alac 1 44100". Without that chunk nothing is printed and
    // the caller's comparison fails.
    const auto r = nw::testing::runPython(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'caff', data[:4]
at = 8
while at + 12 <= len(data):
    kind, size = data[at:at+4], struct.unpack('>q', data[at+4:at+12])[0]
    if kind == b'desc':
        rate, fmt, flags, bpp, fpp, ch, bits = struct.unpack('>d4sIIIII', data[at+12:at+44])
        print(fmt.decode(), ch, int(rate))
        break
    at += 12 + size
)", {file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST_F(AudioConverterTest, TheLibraryFormatAndAppleLosslessFollowTheirChannelRules) {
    NW_REQUIRE_PYTHON();
    const fs::path mono = dir() / "mono.wav";
    ASSERT_TRUE(testing::sox({"-n", "-r", "22050", "-c", "1", "-b", "16", mono.string(), "synth", "0.5", "sine", "440"}));
    struct Case {
        const char* what;
        AudioFormatID id;
        AudioFileType type;
        const char* name;
        std::uint32_t channelsAfter;
    } cases[] = {
        {"the library's WAV stays two channels", AudioFormatID::LinearPCM, AudioFileType::Wave, "lib.wav", 2},
        {"Apple Lossless of mono is one channel", AudioFormatID::AppleLossless, AudioFileType::Caf, "a.caf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, since a conversion can change it. Both cases ask for two
        // channels, so a different count afterwards is the converter's doing.
        AudioStreamFormat format = linearPcm16Format(44100, 2);
        format.formatID = c.id;
        // The format was made for 16-bit PCM, so it is filled out again once the id is set.
        fillOutStreamFormat(format);
        ASSERT_EQ(convert(mono, dir() / c.name, format, c.type), kAudioStatusOK);
        EXPECT_EQ(format.channelsPerFrame, c.channelsAfter);
        if (c.type == AudioFileType::Wave) {
            const auto info = soxi(dir() / c.name);
            ASSERT_TRUE(info.ok);
            EXPECT_EQ(info.channels, 2);
            // Half a second at 44100 Hz is 22050 samples per channel; resampling from 22050 Hz may
            // round by one.
            EXPECT_NEAR(static_cast<double>(info.samples), 22050, 1);
        } else {
            EXPECT_EQ(cafDescription(dir() / c.name), "alac 1 44100\n");
        }
    }
}

TEST_F(AudioConverterTest, AnEmptySourceGivesAFileWithNoPacketsAndAnExistingDestinationIsReplaced) {
    const fs::path empty = dir() / "empty.wav";
    ASSERT_TRUE(testing::sox({"-n", "-r", "22050", "-c", "1", "-b", "16", empty.string(), "trim", "0", "0"}));
    // Makes sure the source really has no samples, or the empty case would prove nothing.
    ASSERT_EQ(soxi(empty).samples, 0);
    const fs::path one = dir() / "one.flac";
    ASSERT_TRUE(testing::sox({"-n", "-r", "48000", "-c", "2", one.string(), "synth", "1", "sine", "300"}));
    for (const fs::path& source : {empty, one}) {
        SCOPED_TRACE(source.filename().string());
        const fs::path out = dir() / "out.wav";
        // Written again for each source, so the second round also starts from text and not from
        // the WAV of the first.
        std::ofstream(out) << "an older file, not audio";
        AudioStreamFormat format = linearPcm16Format(44100, 2);
        ASSERT_EQ(convert(source, out, format, AudioFileType::Wave), kAudioStatusOK);
        const auto info = soxi(out);
        ASSERT_TRUE(info.ok) << "the old file was replaced by a readable WAV";
        EXPECT_EQ(info.rate, 44100);
        EXPECT_EQ(info.bits, 16);
        // The FLAC lasts one second, so its 48000 samples become 44100; the empty source stays at
        // 0.
        EXPECT_NEAR(static_cast<double>(info.samples), source == empty ? 0 : 44100, 1);
        EXPECT_FALSE(fs::exists(AudioConverter::partialPathFor(out)));
    }
}

TEST_F(AudioConverterTest, AnMpeg4AacSourceFailsAndStaysAsItWas) {
    // An "ftyp" box naming M4A, then an empty "moov" and an "mdat" of AAC-looking bytes.
    std::string m4a("\0\0\0\x18" "ftypM4A \0\0\0\0" "M4A mp42", 24);
    // The explicit lengths keep the zero bytes, at which a plain C string would end. The literals
    // are in pieces because a hex escape takes in every hex digit after it: joined, "\x18" would
    // swallow the "f" of "ftyp".
    m4a += std::string("\0\0\0\x08" "moov", 8);
    m4a += std::string("\0\0\0\x10" "mdat" "\xff\xf1\x50\x80\x02\x1f\xfc\x21", 16);
    const fs::path source = dir() / "track.m4a";
    std::ofstream(source, std::ios::binary) << m4a;
    const fs::path out = dir() / "track.wav";
    AudioStreamFormat format = linearPcm16Format(44100, 2);
    EXPECT_NE(convert(source, out, format, AudioFileType::Wave), kAudioStatusOK);
    EXPECT_EQ(testing::fileBytes(source), m4a);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(AudioConverter::partialPathFor(out)));
}

// A conversion in a child process: the child's exit code is the status.
pid_t convertInChild(const fs::path& from, const fs::path& to, rlim_t fileSizeLimit) {
    // A separate process keeps the file-size limit and the kill away from the test itself.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Zero means no limit. The signal is ignored before the limit is set: by default SIGXFSZ
        // ends the process, whereas when ignored the write fails with an error the converter can
        // handle.
        if (fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        AudioStreamFormat format = linearPcm16Format(44100, 2);
        // The child leaves through _exit, so it never returns into the test body or runs the exit
        // handlers inherited from the parent. An exit code keeps just the low 8 bits of the
        // status.
        AudioConverter converter;
        ::_exit(static_cast<int>(converter.convertFrom(from, to, format, AudioFileType::Wave)));
    }
    // Reached by the parent alone; a failed fork gives -1, which the callers check for.
    return pid;
}

TEST_F(AudioConverterTest, AFailedOrKilledConversionLeavesNoFileUnderTheDestinationsName) {
    const fs::path source = dir() / "long.flac";
    // 200 seconds become about 35 MB of 16-bit stereo at 44100 Hz, far beyond both the size limit
    // and the million bytes awaited below.
    ASSERT_TRUE(testing::sox({"-n", "-r", "22050", "-c", "1", source.string(), "synth", "200", "sine", "440"}));
    const fs::path out = dir() / "long.wav";

    // A write that fails part way (the file-size limit is reached).
    int status = 0;
    // 256 KiB is used up after roughly 1.5 seconds of output, well inside the conversion.
    const pid_t failing = convertInChild(source, out, 256 * 1024);
    ASSERT_GT(failing, 0);
    ASSERT_EQ(::waitpid(failing, &status, 0), failing);
    // The exit code has a meaning only after a normal exit; a child ended by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kAudioStatusWriteFailed);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(AudioConverter::partialPathFor(out))) << "the partial file is removed";

    // Killed once its partial file has grown.
    const pid_t killed = convertInChild(source, out, 0);
    ASSERT_GT(killed, 0);
    // An upper bound, so that a conversion that never writes cannot hang the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // With an error code file_size does not throw if the partial file vanishes between the two
    // calls; it returns the largest value, which ends the wait.
    std::error_code ec;
    while (std::chrono::steady_clock::now() < until &&
           !(fs::exists(AudioConverter::partialPathFor(out)) && fs::file_size(AudioConverter::partialPathFor(out), ec) > 1000000))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(killed, SIGKILL);
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    // A child that had already finished is not affected by SIGKILL and shows up here as a normal
    // exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion ended before it was killed";
    EXPECT_FALSE(fs::exists(out));
    // SIGKILL cannot be caught, so unlike after the failed write nobody removes the partial file.
    EXPECT_TRUE(fs::exists(AudioConverter::partialPathFor(out)));
    // The library's folder check files nothing of what is left.
    fs::remove(source);
    // The source is gone by now, so the partial file is the only audio the manager could find in
    // the folder.
    foundation::UserDefaults defaults(dir() / "defaults.plist");
    foundation::NotificationCenter center;
    AudioLibraryFileManager manager(AudioLibraryFileManager::Dependencies{dir(), &defaults, &center});
    EXPECT_TRUE(manager.recordedTracks().empty());
    EXPECT_TRUE(manager.downloadedTracks().empty());
}

}  // namespace
}  // namespace nw::audiolib
