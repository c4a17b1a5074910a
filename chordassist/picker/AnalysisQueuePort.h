// What the song picker asks of the analysis queue, as one small interface:
// the shared analyzer in the app (SharedAnalyzerQueue), a recording queue in
// tests that count what is queued without running an analysis. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/MediaItem.h"

namespace nw::chordassist {
class AudioChordAnalyzerDelegate;
}

namespace nw::chordassist {

class AnalysisQueuePort {
public:
    virtual ~AnalysisQueuePort() = default;
    virtual bool isAnalyzing() const = 0;
    virtual std::uint64_t numberOfAnalyzingMediaItems() const = 0;
    virtual std::uint64_t numberOfAnalyzedMediaItems() const = 0;
    virtual bool isMediaItemAnalyzing(const platform::media::MediaItem& item) const = 0;
    virtual float currentAnalysisProgress() const = 0;
    // An ACAAnalysisType (AudioChordAnalyzer.h): kACAAnalysisTypeAnalyzable or why not.
    virtual std::int64_t analysisTypeOfItem(const platform::media::MediaItem& item) const = 0;
    virtual void startAnalyzingMediaItemWithReanalyzing(const platform::media::MediaItem& item, bool reanalyzing) = 0;
    virtual void startAnalyzingMediaItemsWithReanalyzing(const std::vector<platform::media::MediaItem>& items,
                                                         bool reanalyzing) = 0;
    virtual void stopAnalyzing() = 0;
    // The receiver of the queue's reports (not owned).
    virtual AudioChordAnalyzerDelegate* delegate() const = 0;
    virtual void setDelegate(AudioChordAnalyzerDelegate* delegate) = 0;
};

// The port over AudioChordAnalyzer::sharedAnalyzer().
class SharedAnalyzerQueue final : public AnalysisQueuePort {
public:
    bool isAnalyzing() const override;
    std::uint64_t numberOfAnalyzingMediaItems() const override;
    std::uint64_t numberOfAnalyzedMediaItems() const override;
    bool isMediaItemAnalyzing(const platform::media::MediaItem& item) const override;
    float currentAnalysisProgress() const override;
    std::int64_t analysisTypeOfItem(const platform::media::MediaItem& item) const override;
    void startAnalyzingMediaItemWithReanalyzing(const platform::media::MediaItem& item, bool reanalyzing) override;
    void startAnalyzingMediaItemsWithReanalyzing(const std::vector<platform::media::MediaItem>& items,
                                                 bool reanalyzing) override;
    void stopAnalyzing() override;
    AudioChordAnalyzerDelegate* delegate() const override;
    void setDelegate(AudioChordAnalyzerDelegate* delegate) override;
};

}  // namespace nw::chordassist
