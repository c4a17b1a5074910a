#include "chordassist/picker/AudioSelectLogic.h"
