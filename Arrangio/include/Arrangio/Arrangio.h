// Arrangio, the style and accompaniment framework: everything libArrangio.so
// offers to the app.
#pragma once

#include "Arrangio/Canceller.h"
#include "Arrangio/MemoryInfo.h"
#include "Arrangio/SMFToStyleConverter.h"
#include "Arrangio/Sleep.h"
#include "Arrangio/StyleAndMap.h"
#include "Arrangio/StyleBouncer.h"
#include "Arrangio/StyleToSMFConverter.h"
#include "Arrangio/Types.h"
