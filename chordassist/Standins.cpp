// The stand-ins' shared instances, alive for the whole run.
#include "chordassist/Standins.h"

namespace nw::chordassist::standin {

ACADatabaseManager& ACADatabaseManager::sharedManager() {
    static ACADatabaseManager manager;
    return manager;
}
AudioChordAnalyzer& AudioChordAnalyzer::sharedAnalyzer() {
    static AudioChordAnalyzer analyzer;
    return analyzer;
}

}  // namespace nw::chordassist::standin
