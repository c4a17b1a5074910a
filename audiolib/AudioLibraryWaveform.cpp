// The waveform scan: on a thread of its own per request, one request at a
// time, the largest sample at the start of each column's stretch of the
// active track's audio data, reported on the main queue.
#include <chrono>
#include <thread>

#include "audiolib/AudioLibraryFileManager.h"
#include "platform/audio/AudioFile.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {
namespace {

// A scan thread: the running track's file and what it shares with the
// manager.
std::vector<float> scanPeaks(const std::filesystem::path& file, std::int64_t width, std::atomic<bool>& abort) {
    using namespace platform::audio;
    std::vector<float> peaks;
    std::unique_ptr<AudioFile> audio;
    if (file.empty() || AudioFile::open(file, audio) != kAudioStatusOK) return peaks;
    std::uint64_t bytes = 0;
    if (audio->audioDataByteCount(bytes) != kAudioStatusOK || bytes == 0) return peaks;
    const std::uint64_t columns = static_cast<std::uint64_t>(width);
    const std::uint64_t step = bytes / columns / 4 * 4;
    // Fewer than one frame per column: one frame at the column's place.
    const std::uint64_t samples = step == 0 ? 2 : std::min<std::uint64_t>(step / 2, 65536);
    std::vector<std::int16_t> block(static_cast<std::size_t>(samples));
    for (std::uint64_t c = 0; c < columns; ++c) {
        if (abort.load()) {
            peaks.clear();
            abort.store(false);
            break;
        }
        const std::uint64_t at = step == 0 ? bytes * c / columns / 4 * 4 : c * step;
        std::uint32_t size = static_cast<std::uint32_t>(samples * 2);
        if (audio->readAudioBytes(at, size, block.data()) != kAudioStatusOK || size < samples * 2) break;
        std::int16_t peak = -32768;
        for (std::int16_t s : block) peak = std::max(peak, s);
        peaks.push_back(static_cast<float>(peak / 32767.0));
    }
    return peaks;
}

}  // namespace

void AudioLibraryFileManager::startAnalyzingWaveformDataForWidth(std::int64_t width) {
    const LocalTrackInfo* track = activeTrack();
    std::filesystem::path file;
    if (track) {
        const auto it = track->find("file_name");
        if (it != track->end() && it->second.asString()) file = directory_ / *it->second.asString();
    }
    std::weak_ptr<AudioLibraryFileManager*> self = self_;
    // Detached: it shares only the marks, and reports through `self`, which
    // the manager clears when it goes.
    std::thread([file, width, self, analyzing = analyzing_, abort = abortRequested_, scanning = scanning_,
                         closing = closing_] {
        // Served one at a time: wait until the running one has reported.
        bool idle = false;
        while (!analyzing->compare_exchange_strong(idle, true)) {
            idle = false;
            if (closing->load()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (width < 1) {
            analyzing->store(false);
            return;
        }
        abort->store(false);
        scanning->store(true);
        std::vector<float> peaks = closing->load() ? std::vector<float>{} : scanPeaks(file, width, *abort);
        scanning->store(false);
        dispatch::mainQueue()->async([self, analyzing, peaks = std::move(peaks)]() mutable {
            if (const auto manager = self.lock(); manager && *manager)
                (*manager)->waveformDidFinish(std::move(peaks));
            analyzing->store(false);
        });
    }).detach();
}

void AudioLibraryFileManager::waveformDidFinish(std::vector<float> peaks) {
    if (delegate_) delegate_->audioLibraryFileManagerWaveformAnalysisDidFinish(*this, peaks);
}

}  // namespace nw::audiolib
