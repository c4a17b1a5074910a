// The stack's log channel ("rtpmidi"). Never called on a path that must not
// block; tests take its messages with setHandler.
#pragma once

#include "platform/log/LogChannel.h"

namespace nw::rtpmidi {
platform::LogChannel& stackLog();
}
