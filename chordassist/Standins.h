// Stand-in for the chord assist the life cycle calls before the chord assist
// itself replaces it: the analyser's busy state with its "all finished"
// notice. It records its delegate calls; tests set isAnalyzing. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace nw::chordassist::standin {

inline constexpr const char* kAllAnalysisFinishedNotification = "AudioChordAnalyzer:allAnalysisFinished";

class AudioChordAnalyzer {
public:
    static AudioChordAnalyzer& sharedAnalyzer();
    bool isAnalyzing() const { return analyzing_; }
    // Nothing analyses yet; tests say it does.
    void setAnalyzingForTesting(bool on) { analyzing_ = on; }
    // The chord-assist screen that hears of finished analyses (not owned).
    void setDelegate(void* delegate) {
        delegate_ = delegate;
        calls.push_back(delegate ? "setDelegate" : "setDelegate:nil");
    }
    void* delegate() const { return delegate_; }
    std::vector<std::string> calls;

private:
    bool analyzing_ = false;
    void* delegate_ = nullptr;
};

}  // namespace nw::chordassist::standin
