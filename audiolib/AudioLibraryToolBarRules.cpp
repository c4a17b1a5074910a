#include "audiolib/AudioLibraryToolBarRules.h"
