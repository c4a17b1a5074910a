/*
 * Forwards the picker's queue calls to the one shared AudioChordAnalyzer. Nothing is cached here,
 * so each answer reflects the analyzer's state at that call, and separate SharedAnalyzerQueue
 * objects act on the same queue and delegate.
 */
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/picker/AnalysisQueuePort.h"

namespace nw::chordassist {

using platform::media::MediaItem;

namespace {
AudioChordAnalyzer& shared() { return AudioChordAnalyzer::sharedAnalyzer(); }
}  // namespace

bool SharedAnalyzerQueue::isAnalyzing() const { return shared().isAnalyzing(); }
std::uint64_t SharedAnalyzerQueue::numberOfAnalyzingMediaItems() const { return shared().numberOfAnalyzingMediaItems(); }
std::uint64_t SharedAnalyzerQueue::numberOfAnalyzedMediaItems() const { return shared().numberOfAnalyzedMediaItems(); }
bool SharedAnalyzerQueue::isMediaItemAnalyzing(const MediaItem& item) const { return shared().isMediaItemAnalyzing(item); }
float SharedAnalyzerQueue::currentAnalysisProgress() const { return shared().currentAnalysisProgress(); }
// Asked of the class, not the shared instance, so this call alone does not go through shared().
std::int64_t SharedAnalyzerQueue::analysisTypeOfItem(const MediaItem& item) const {
    return AudioChordAnalyzer::analysisTypeOfItem(&item);
}
// The analyzer receives the address of the caller's item, which is valid only as long as that item
// lives.
void SharedAnalyzerQueue::startAnalyzingMediaItemWithReanalyzing(const MediaItem& item, bool reanalyzing) {
    shared().startAnalyzingMediaItemWithReanalyzing(&item, reanalyzing);
}
void SharedAnalyzerQueue::startAnalyzingMediaItemsWithReanalyzing(const std::vector<MediaItem>& items,
                                                                  bool reanalyzing) {
    shared().startAnalyzingMediaItemsWithReanalyzing(items, reanalyzing);
}
void SharedAnalyzerQueue::stopAnalyzing() { shared().stopAnalyzing(); }
AudioChordAnalyzerDelegate* SharedAnalyzerQueue::delegate() const { return shared().delegate(); }
// Sets the delegate on the shared analyzer itself, so it replaces one set through another
// SharedAnalyzerQueue.
void SharedAnalyzerQueue::setDelegate(AudioChordAnalyzerDelegate* delegate) { shared().setDelegate(delegate); }

}  // namespace nw::chordassist
