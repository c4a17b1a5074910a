#include "audiolib/AudioLibraryLogicPlayback.h"
