#include "audiolib/AudioLibraryTrackActions.h"
