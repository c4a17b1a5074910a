// Stand-ins for the chord assist the start-up and the life cycle call before
// the chord assist itself replaces them: the analysis result store's clean-up
// and the analyser's busy state with its "all finished" notice. They record
// their calls (the analyser its delegate); tests set isAnalyzing. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace nw::chordassist::standin {

inline constexpr const char* kAllAnalysisFinishedNotification = "AudioChordAnalyzer:allAnalysisFinished";

class ACADatabaseManager {
public:
    static ACADatabaseManager& sharedManager();
    void removeUnnecessaryData() { calls.push_back("removeUnnecessaryData"); }
    std::vector<std::string> calls;
};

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
