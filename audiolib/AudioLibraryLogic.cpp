#include "audiolib/AudioLibraryLogic.h"
