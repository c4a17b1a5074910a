#include "chordassist/views/ACAChordListScrollView.h"
#include "chordassist/views/ACAChordListView.h"
#include "chordassist/views/ACAWaveformView.h"
