#include "chordassist/picker/ACAAudioSelectViewController.h"
