// Symbol visibility of the framework: libArrangio.so is built with hidden
// visibility, and only what is marked ARRANGIO_EXPORT (and listed in the
// library's version script) is visible to the app.
#pragma once

#define ARRANGIO_EXPORT __attribute__((visibility("default")))
