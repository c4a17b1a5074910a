// The stand-in's shared instance, alive for the whole run.
#include "audiolib/Standins.h"

namespace nw::audiolib::standin {

MusicLibraryCache& MusicLibraryCache::sharedCache() {
    static MusicLibraryCache cache;
    return cache;
}

}  // namespace nw::audiolib::standin
