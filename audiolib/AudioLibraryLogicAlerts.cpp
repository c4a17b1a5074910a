#include "audiolib/AudioLibraryLogicAlerts.h"
