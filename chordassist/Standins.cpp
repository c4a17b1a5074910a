// The stand-in's shared instance, alive for the whole run.
#include "chordassist/Standins.h"

namespace nw::chordassist::standin {

AudioChordAnalyzer& AudioChordAnalyzer::sharedAnalyzer() {
    static AudioChordAnalyzer analyzer;
    return analyzer;
}

}  // namespace nw::chordassist::standin
