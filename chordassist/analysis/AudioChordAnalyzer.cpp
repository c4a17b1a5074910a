// The queue's bookkeeping (main queue) and the decoder of one song (the
// queue's own serial queue). The decoder owns the bridge while it runs: it
// sets it up, feeds it, ends it and posts every result to the main queue in
// report order, the song's end (finished, failed or cancelled) last.
#include "chordassist/analysis/AudioChordAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/bridge/HarvaIOSWrapper.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "chordassist/store/AnalyzedData.h"
#include "platform/audio/AssetReader.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::chordassist {

using platform::media::MediaItem;

namespace {

constexpr std::uint16_t kAnalysisSampleRate = 44100;
constexpr int kAnalysisTypeSemiOffline = 2;
constexpr std::uint16_t kMaximumAllowedMemory = 15;  // megabytes

// The app's reader: the platform's asset reader.
class AssetSongReader final : public AnalysisSongReader {
public:
    explicit AssetSongReader(std::unique_ptr<platform::audio::AudioAssetReader> reader) : reader_(std::move(reader)) {}
    double duration() const override { return reader_->duration(); }
    bool copyNextBuffer(std::vector<float>& out) override { return reader_->copyNextBuffer(out); }
    bool failed() const override { return reader_->status() == platform::audio::AudioAssetReader::Status::Failed; }

private:
    std::unique_ptr<platform::audio::AudioAssetReader> reader_;
};

std::unique_ptr<AnalysisSongReader> openAssetReader(const std::filesystem::path& asset) {
    std::unique_ptr<platform::audio::AudioAssetReader> reader;
    if (platform::audio::AudioAssetReader::open(asset, reader) != platform::audio::kAudioStatusOK || !reader)
        return nullptr;
    return std::make_unique<AssetSongReader>(std::move(reader));
}

plist::Array toArray(const std::vector<std::int64_t>& values) {
    plist::Array out;
    out.reserve(values.size());
    for (std::int64_t v : values) out.emplace_back(static_cast<long long>(v));
    return out;
}

}  // namespace

AudioChordAnalyzer& AudioChordAnalyzer::sharedAnalyzer() {
    // Never destroyed: the decoder's posts and its stop-flag reads refer to it.
    static AudioChordAnalyzer* analyzer = new AudioChordAnalyzer();
    return *analyzer;
}

AudioChordAnalyzer::AudioChordAnalyzer() : decoder_(dispatch::makeSerialQueue("nw.chordassist.analysis")) {}

std::int64_t AudioChordAnalyzer::analysisTypeOfItem(const MediaItem* item) {
    if (!item) return kACAAnalysisTypeNoAsset;
    if (item->mediaType != platform::media::kMediaTypeMusic) return kACAAnalysisTypeNotMusic;
    if (item->isCloudItem) return kACAAnalysisTypeCloudItem;
    if (!item->assetPath.empty()) {
        const double seconds = static_cast<double>(item->playbackDurationMs) / 1000.0;
        return seconds > kMaximumAnalysisSeconds ? kACAAnalysisTypeTooLong : kACAAnalysisTypeAnalyzable;
    }
    return kACAAnalysisTypeNoAsset;
}

bool AudioChordAnalyzer::isAnalyzableItem(const MediaItem* item) {
    return analysisTypeOfItem(item) == kACAAnalysisTypeAnalyzable;
}

std::uint64_t AudioChordAnalyzer::numberOfAnalyzedMediaItems() const {
    return numberOfAnalysisItems_ - queue_.size() + 1;
}

bool AudioChordAnalyzer::isMediaItemAnalyzing(const MediaItem& item) const {
    return std::any_of(queue_.begin(), queue_.end(), [&](const AnalysisQueueItem& q) { return q.mediaItem == item; });
}

std::optional<MediaItem> AudioChordAnalyzer::currentAnalyzingItem() const {
    if (!analyzingItem_) return std::nullopt;
    return analyzingItem_->mediaItem;
}

std::int32_t AudioChordAnalyzer::currentAnalyzingTempoType() const {
    return analyzingItem_ ? static_cast<std::int32_t>(analyzingItem_->tempoType) : 0;
}

store::ACADatabaseManager& AudioChordAnalyzer::store() const {
    return environment_.store ? *environment_.store : store::ACADatabaseManager::sharedManager();
}

void AudioChordAnalyzer::setEnvironmentForTesting(Environment environment) { environment_ = std::move(environment); }

AnalysisQueueItem AudioChordAnalyzer::makeQueueItem(const MediaItem& item, bool reanalyzing) const {
    AnalysisQueueItem q{item, 0, reanalyzing};
    if (auto record = store().analyzedDataWithMediaID(store::persistentIDString(item)))
        q.tempoType = store::tempoTypeOf(*record);
    return q;
}

void AudioChordAnalyzer::enqueue(AnalysisQueueItem item) {
    queue_.push_back(std::move(item));
    ++numberOfAnalysisItems_;
    if (queue_.size() == 1) startQueue();
}

void AudioChordAnalyzer::startAnalyzingMediaItemWithReanalyzing(const MediaItem* item, bool reanalyzing) {
    if (item) enqueue(makeQueueItem(*item, reanalyzing));
}

void AudioChordAnalyzer::startAnalyzingMediaItemWithTempoType(const MediaItem* item, std::int64_t tempoType) {
    if (item) enqueue(AnalysisQueueItem{*item, tempoType, false});
}

void AudioChordAnalyzer::startAnalyzingMediaItemsWithReanalyzing(const std::vector<MediaItem>& items,
                                                                 bool reanalyzing) {
    if (items.empty()) return;
    for (const MediaItem& item : items) {
        queue_.push_back(makeQueueItem(item, reanalyzing));
        ++numberOfAnalysisItems_;
    }
    if (queue_.size() == items.size()) startQueue();
}

void AudioChordAnalyzer::makeMediaItemTopPriority(const MediaItem* item) {
    if (!item || queue_.empty()) return;
    if (analyzingItem_ && analyzingItem_->mediaItem == *item) return;
    // Entry 0 is the song under analysis and never moves.
    auto it = std::find_if(queue_.begin() + 1, queue_.end(),
                           [&](const AnalysisQueueItem& q) { return q.mediaItem == *item; });
    if (it == queue_.end()) return;
    AnalysisQueueItem moved = std::move(*it);
    queue_.erase(it);
    queue_.insert(queue_.begin() + 1, std::move(moved));
}

void AudioChordAnalyzer::stopAnalyzing() { needStopAnalyzing_.store(true); }

void AudioChordAnalyzer::startQueue() {
    // A song is decoded or its end is being told (its delegate call enqueued
    // this): the queue goes on by itself.
    if (analyzingItem_) return;
    needStopAnalyzing_.store(false);  // a stop asked while idle is no stop of this run
    bridge_ = std::make_shared<HarvaIOSWrapper>();
    goOnWithNextSong();  // the run's first song
}

void AudioChordAnalyzer::reportPartialResults() {
    if (delegate_ && analyzingItem_)
        delegate_->analysisUpdatedWithItemBeatDataMeasureDataChordData(*this, analyzingItem_->mediaItem, beatData_,
                                                                       measureData_, chordData_);
}

// One song on the decoder thread. Everything it learns goes to the main
// queue; the song's end is posted last, after every result of the bridge.
namespace {

struct SongJob {
    AudioChordAnalyzer* analyzer;  // never destroyed (sharedAnalyzer)
    std::uint64_t generation;
    std::shared_ptr<HarvaIOSWrapper> bridge;
    const std::atomic<bool>* stop;  // the analyzer's flag
    AnalysisQueueItem item;
    AudioChordAnalyzer::ReaderFactory openReader;
};

}  // namespace

void AudioChordAnalyzer::analyzeCurrentItem() {
    const std::uint64_t generation = ++songGeneration_;
    if (delegate_) delegate_->analysisStartedWithItem(*this, analyzingItem_->mediaItem);

    SongJob job{this, generation, bridge_, &needStopAnalyzing_, *analyzingItem_,
                environment_.openReader ? environment_.openReader : ReaderFactory(openAssetReader)};
    decoder_->async([job = std::move(job)]() mutable {
        AudioChordAnalyzer* analyzer = job.analyzer;
        const std::uint64_t generation = job.generation;
        HarvaIOSWrapper& bridge = *job.bridge;
        auto main = dispatch::mainQueue();
        auto fail = [&] {
            main->async([analyzer, generation] { analyzer->failSong(generation); });
        };

        bridge.setBeatUpdate([analyzer, generation, main](int beatIndex, int, double, HarvaIOSWrapper& b) {
            if (beatIndex < 0 || static_cast<std::size_t>(beatIndex) >= b.tatumArray().size()) return;
            const int sample = b.sampleFromTatum(beatIndex);
            if (sample < 0) return;
            main->async([analyzer, generation, sample] {
                if (generation != analyzer->songGeneration_) return;
                analyzer->beatData_.push_back(sample);
                analyzer->reportPartialResults();
            });
        });
        bridge.setBarlineUpdate([analyzer, generation, main](int beatIndex, int, double, HarvaIOSWrapper&) {
            if (beatIndex < 0) return;
            main->async([analyzer, generation, beatIndex] {
                if (generation != analyzer->songGeneration_) return;
                analyzer->measureData_.push_back(beatIndex);
                analyzer->reportPartialResults();
            });
        });
        bridge.setChordUpdate(
            [analyzer, generation, main](int beatIndex, int root, int type, int bass, int, double, HarvaIOSWrapper&) {
                if (beatIndex < 0) return;
                main->async([analyzer, generation, beatIndex, root, type, bass] {
                    if (generation != analyzer->songGeneration_) return;
                    analyzer->chordData_.emplace_back(store::makeAnalyzedChord(beatIndex, root, type, bass));
                    analyzer->reportPartialResults();
                });
            });
        // The tempo is kept here and posted after endOfData has answered, so
        // a song whose end the bridge refuses is failed, never finished.
        std::optional<double> finishedTempo;
        bridge.setDidFinishAnalysis([&finishedTempo](double tempo, int, HarvaIOSWrapper&) { finishedTempo = tempo; });
        auto detach = [&bridge] {
            bridge.setBeatUpdate(nullptr);
            bridge.setBarlineUpdate(nullptr);
            bridge.setChordUpdate(nullptr);
            bridge.setDidFinishAnalysis(nullptr);
        };
        // A song given up after its set-up: the bridge drops what it analysed.
        auto abandon = [&] {
            bridge.clearAnalysis();
            detach();
            fail();
        };

        // A bridge that refuses its set-up (the model did not load) would
        // never finish: the song fails.
        if (!bridge.setUpAnalysisWithSampleFreq(kAnalysisSampleRate, kAnalysisTypeSemiOffline,
                                                static_cast<int>(job.item.tempoType), 0, kMaximumAllowedMemory)) {
            detach();
            fail();
            return;
        }
        const MediaItem& media = job.item.mediaItem;
        std::unique_ptr<AnalysisSongReader> reader;
        if (!media.assetPath.empty() && media.playbackDurationMs > 0) reader = job.openReader(media.assetPath);
        if (!reader) return abandon();
        double seconds = reader->duration();
        if (!(seconds > 0)) seconds = static_cast<double>(media.playbackDurationMs) / 1000.0;
        const auto expected = static_cast<std::int64_t>(seconds * 44100.0);
        std::int64_t decoded = 0;
        std::vector<float> buffer;
        for (;;) {
            if (job.stop->load()) {
                bridge.clearAnalysis();
                detach();
                main->async([analyzer, generation] { analyzer->cancelQueue(generation); });
                return;
            }
            if (!reader->copyNextBuffer(buffer)) {
                // A reader that stops failed part way through fails the song
                // and nothing is stored. This goes against treating such a
                // song as finished with what was decoded so far: a truncated
                // or damaged file would be stored as a complete analysis.
                if (reader->failed()) return abandon();
                break;
            }
            if (buffer.empty()) continue;
            if (!bridge.addData(buffer.data(), static_cast<unsigned>(buffer.size()))) return abandon();
            decoded += static_cast<std::int64_t>(buffer.size());
            const float progress =
                expected > 0 ? static_cast<float>(decoded) / static_cast<float>(expected) : 0.0f;
            main->async([analyzer, generation, progress] { analyzer->reportProgress(generation, progress); });
        }
        const bool ended = bridge.endOfData();
        detach();
        if (!ended || !finishedTempo) {
            fail();
            return;
        }
        const double tempo = *finishedTempo;
        main->async([analyzer, generation, tempo] { analyzer->finishSong(generation, tempo); });
    });
}

void AudioChordAnalyzer::reportProgress(std::uint64_t generation, float progress) {
    if (generation != songGeneration_ || !analyzingItem_) return;
    currentProgress_ = progress;
    if (delegate_) delegate_->analysisUpdatedWithItemProgress(*this, analyzingItem_->mediaItem, progress);
}

void AudioChordAnalyzer::finishSong(std::uint64_t generation, double tempo) {
    if (generation != songGeneration_ || !analyzingItem_) return;
    const AnalysisQueueItem item = *analyzingItem_;
    if (!queue_.empty()) queue_.erase(queue_.begin());
    const std::int64_t rounded = std::llround(tempo);
    const plist::Array beats = toArray(beatData_);
    const plist::Array measures = toArray(measureData_);
    if (store().saveAnalyzedDataWithMediaItem(&item.mediaItem, rounded,
                                              static_cast<store::AudioTempoType>(item.tempoType), &beats, &measures,
                                              &chordData_, item.reanalyzing))
        store().addAudioDataWithID(store::persistentIDString(item.mediaItem), rounded);
    if (delegate_) delegate_->analysisFinishedWithItem(*this, item.mediaItem);
    goOnWithNextSong();
}

void AudioChordAnalyzer::failSong(std::uint64_t generation) {
    if (generation != songGeneration_ || !analyzingItem_) return;
    const AnalysisQueueItem item = *analyzingItem_;
    if (!queue_.empty()) queue_.erase(queue_.begin());
    if (delegate_) delegate_->analysisFailedWithItem(*this, item.mediaItem);
    goOnWithNextSong();
}

void AudioChordAnalyzer::cancelQueue(std::uint64_t generation) {
    if (generation != songGeneration_) return;
    ++songGeneration_;  // nothing more of this song is taken
    needStopAnalyzing_.store(false);
    currentProgress_ = -1.0f;
    // What the delegate enqueues while told is cancelled with the rest.
    if (delegate_) delegate_->analysisCancelled(*this);
    queue_.clear();
    numberOfAnalysisItems_ = 0;
    analyzingItem_.reset();
    bridge_.reset();  // the decoder already cleared the bridge's analysis
}

void AudioChordAnalyzer::goOnWithNextSong() {
    beatData_.clear();
    measureData_.clear();
    chordData_.clear();
    currentProgress_ = -1.0f;
    // A stop asked while the last song's end was on its way, or while its
    // delegate was told, ends the run here.
    if (!queue_.empty() && needStopAnalyzing_.load()) {
        cancelQueue(songGeneration_);
        return;
    }
    if (!queue_.empty()) {
        analyzingItem_ = queue_.front();
        analyzeCurrentItem();
        return;
    }
    numberOfAnalysisItems_ = 0;
    analyzingItem_.reset();
    bridge_.reset();
    auto& center = environment_.notifications ? *environment_.notifications
                                              : foundation::NotificationCenter::defaultCenter();
    center.post(kAllAnalysisFinishedNotification);
}

}  // namespace nw::chordassist
