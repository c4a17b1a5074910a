// AudioChordAnalyzer: the one queue of music-library songs waiting to be
// analysed for beats, bar lines and chords. For the song at its head it
// decodes the file on the queue's own serial queue (AudioAssetReader: 44100
// Hz mono float), feeds the analysis bridge (HarvaIOSWrapper), collects the
// beats, bar lines and chords it reports, tells its delegate of progress and
// partial results on the main queue, stores the finished song through
// ACADatabaseManager and goes on with the next one. When the queue runs empty it posts
// kAllAnalysisFinishedNotification.
//
// A song fails (and the queue goes on) when it cannot be opened or decoded,
// when the bridge answers false to its set-up, a buffer or the end of the
// data, or when the reader stops failed part way through.
//
// Threads: every public method on the main queue. The decoder (the serial
// queue "nw.chordassist.analysis", one song at a time, so a long run never
// holds a thread of the shared global pool) owns the bridge and the reader
// while a song runs; it reads only the atomic stop flag and posts everything
// else to the main queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/media/MediaItem.h"

class HarvaIOSWrapper;
namespace nw::dispatch {
class Queue;
}
namespace nw::chordassist::store {
class ACADatabaseManager;
}
namespace nw::foundation {
class NotificationCenter;
}

namespace nw::chordassist {

inline constexpr const char* kAllAnalysisFinishedNotification = "AudioChordAnalyzer:allAnalysisFinished";
// A song longer than this is not analysed (kACAAnalysisTypeTooLong).
inline constexpr double kMaximumAnalysisSeconds = 3600.0;

struct AnalysisQueueItem {
    platform::media::MediaItem mediaItem;
    std::int64_t tempoType = 0;  // an AudioTempoType (-1 half, 0 normal, 1 double)
    bool reanalyzing = false;    // the result replaces an earlier analysis
    bool operator==(const AnalysisQueueItem&) const = default;
};

enum ACAAnalysisType : std::int64_t {
    kACAAnalysisTypeAnalyzable = 0,
    kACAAnalysisTypeNotMusic = 1,
    kACAAnalysisTypeCloudItem = 2,
    kACAAnalysisTypeNoAsset = 3,
    kACAAnalysisTypeTooLong = 4,
};

class AudioChordAnalyzer;

// Told on the main queue. The lists of the partial-results call are the
// queue's own live lists: they grow during a song and are emptied after it.
class AudioChordAnalyzerDelegate {
public:
    virtual ~AudioChordAnalyzerDelegate() = default;
    // After each decoded buffer.
    virtual void analysisUpdatedWithItemProgress(AudioChordAnalyzer& analyzer, const platform::media::MediaItem& item,
                                                 float progress) = 0;
    // The song was analysed (and stored, when the store could write it).
    virtual void analysisFinishedWithItem(AudioChordAnalyzer& analyzer, const platform::media::MediaItem& item) = 0;
    // The song could not be decoded or analysed; nothing was stored.
    virtual void analysisFailedWithItem(AudioChordAnalyzer& analyzer, const platform::media::MediaItem& item) = 0;
    // A stop request ended the whole queue.
    virtual void analysisCancelled(AudioChordAnalyzer& analyzer) = 0;
    // Decoding of a song begins.
    virtual void analysisStartedWithItem(AudioChordAnalyzer& /*analyzer*/, const platform::media::MediaItem& /*item*/) {}
    // After each beat, bar line or chord report.
    virtual void analysisUpdatedWithItemBeatDataMeasureDataChordData(AudioChordAnalyzer& /*analyzer*/,
                                                                     const platform::media::MediaItem& /*item*/,
                                                                     const std::vector<std::int64_t>& /*beatData*/,
                                                                     const std::vector<std::int64_t>& /*measureData*/,
                                                                     const plist::Array& /*chordData*/) {}
};

// The song reader the decoder pulls from (the default one wraps
// AudioAssetReader). Used on the decoder thread only.
class AnalysisSongReader {
public:
    virtual ~AnalysisSongReader() = default;
    // Seconds.
    virtual double duration() const = 0;
    // The next buffer of 44100 Hz mono floats; false at the end or on failure.
    virtual bool copyNextBuffer(std::vector<float>& out) = 0;
    // True once the reader stopped on an error (not at the end).
    virtual bool failed() const = 0;
};

class AudioChordAnalyzer {
public:
    using ReaderFactory = std::function<std::unique_ptr<AnalysisSongReader>(const std::filesystem::path& asset)>;

    // What the queue works with; a default field means the app's own.
    struct Environment {
        store::ACADatabaseManager* store = nullptr;            // nullptr: ACADatabaseManager::sharedManager()
        ReaderFactory openReader;                              // empty: AudioAssetReader
        foundation::NotificationCenter* notifications = nullptr;  // nullptr: the default centre
    };

    static AudioChordAnalyzer& sharedAnalyzer();

    static std::int64_t analysisTypeOfItem(const platform::media::MediaItem* item);
    static bool isAnalyzableItem(const platform::media::MediaItem* item);

    AudioChordAnalyzer(const AudioChordAnalyzer&) = delete;
    AudioChordAnalyzer& operator=(const AudioChordAnalyzer&) = delete;

    bool isAnalyzing() const { return !queue_.empty(); }
    std::uint64_t numberOfAnalyzingMediaItems() const { return numberOfAnalysisItems_; }
    // The 1-based ordinal of the song under analysis within its batch.
    std::uint64_t numberOfAnalyzedMediaItems() const;
    bool isMediaItemAnalyzing(const platform::media::MediaItem& item) const;
    std::optional<platform::media::MediaItem> currentAnalyzingItem() const;
    std::int32_t currentAnalyzingTempoType() const;
    // Fraction of the current song decoded; -1 while no song is decoded.
    float currentAnalysisProgress() const { return currentProgress_; }
    const std::vector<AnalysisQueueItem>& queueForTesting() const { return queue_; }

    // Enqueue; the tempo type is the stored record's (0 when none).
    void startAnalyzingMediaItemWithReanalyzing(const platform::media::MediaItem* item, bool reanalyzing);
    void startAnalyzingMediaItemWithTempoType(const platform::media::MediaItem* item, std::int64_t tempoType);
    void startAnalyzingMediaItemsWithReanalyzing(const std::vector<platform::media::MediaItem>& items,
                                                 bool reanalyzing);
    // Moves the song's first queue item right behind the song under analysis.
    void makeMediaItemTopPriority(const platform::media::MediaItem* item);
    // The decoder sees it before its next buffer and the whole queue is cancelled.
    void stopAnalyzing();

    AudioChordAnalyzerDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(AudioChordAnalyzerDelegate* delegate) { delegate_ = delegate; }

    // Idle queue only. A default Environment restores the app's own.
    void setEnvironmentForTesting(Environment environment);

private:
    AudioChordAnalyzer();

    AnalysisQueueItem makeQueueItem(const platform::media::MediaItem& item, bool reanalyzing) const;
    void enqueue(AnalysisQueueItem item);
    void startQueue();
    void analyzeCurrentItem();
    void reportProgress(std::uint64_t generation, float progress);
    void finishSong(std::uint64_t generation, double tempo);
    void failSong(std::uint64_t generation);
    void cancelQueue(std::uint64_t generation);
    void goOnWithNextSong();
    void reportPartialResults();
    store::ACADatabaseManager& store() const;

    std::vector<AnalysisQueueItem> queue_;
    std::uint64_t numberOfAnalysisItems_ = 0;
    std::atomic<bool> needStopAnalyzing_{false};  // written on the main queue, read by the decoder
    std::vector<std::int64_t> beatData_;
    std::vector<std::int64_t> measureData_;
    plist::Array chordData_;
    float currentProgress_ = -1.0f;
    AudioChordAnalyzerDelegate* delegate_ = nullptr;
    std::optional<AnalysisQueueItem> analyzingItem_;
    // The bridge of a run of songs, kept from the first song until the queue is
    // empty or cancelled; null when idle. Only the decoder calls it.
    std::shared_ptr<HarvaIOSWrapper> bridge_;
    std::uint64_t songGeneration_ = 0;  // tells posts of an ended song from the current one
    Environment environment_;
    std::shared_ptr<dispatch::Queue> decoder_;  // the decoder's serial queue
};

}  // namespace nw::chordassist
