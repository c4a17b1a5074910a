// The flat interface of the style bouncer: one process-wide bouncer object,
// created by SB_Init / SB_Init_ext, used by SB_ExecuteMap / SB_ExecuteKF and
// destroyed by SB_Term. The object has no lock of its own: callers run one
// render at a time (StyleToSMFConverter does so under a process-wide mutex).
//
// Status codes: 0 success; a failure is 0x80000000 plus the failing step, an
// inner failure passed up as (inner << 4) | (0x80000000 + step). Step 15
// (0x8000000F, or an F nibble in a passed-up code) means memory ran out: no
// exception leaves the framework, every entry point answers its failure
// value instead (nullptr, NO, an empty text, or this code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Arrangio/Export.h"

namespace StyleBouncer {

// Where the bouncer writes its log lines (zero-terminated texts).
class IStyleBounceLog {
public:
    virtual ~IStyleBounceLog() = default;
    virtual void write(const char* text) = 0;
};

// Known to the bouncer; the framework installs no implementation.
class IStyleBounceMessage {
public:
    virtual ~IStyleBounceMessage() = default;
    virtual void message(const char* text) = 0;
};

}  // namespace StyleBouncer

extern "C" {

// SB_Init_ext with flags 1 (initial setup events on, all-controller output off).
ARRANGIO_EXPORT std::int32_t SB_Init(StyleBouncer::IStyleBounceLog* logger);

// Creates the bouncer object: 0x80000001 when it already exists. Flags: low
// byte non-zero = initial setup events on, next byte non-zero = all-controller
// output on. The logger stays the caller's and must outlive SB_Term.
ARRANGIO_EXPORT std::int32_t SB_Init_ext(StyleBouncer::IStyleBounceLog* logger, std::uint32_t flags);

// Renders a style against map text. 0x80000003 when there is no object; a
// failing render gives 0x80000001 | status << 4. On success *output points at
// the MIDI file bytes, owned by the object until the next execute or SB_Term.
ARRANGIO_EXPORT std::int32_t SB_ExecuteMap(const std::uint8_t* style, std::size_t styleLength,
                                           const std::uint8_t* map, std::size_t mapLength,
                                           const std::uint8_t** output, std::size_t* outputLength,
                                           bool* errorFlag);

// The same with a MIDI file of KF chord events as the map.
ARRANGIO_EXPORT std::int32_t SB_ExecuteKF(const std::uint8_t* style, std::size_t styleLength,
                                          const std::uint8_t* map, std::size_t mapLength,
                                          const std::uint8_t** output, std::size_t* outputLength,
                                          bool* errorFlag);

// Destroys the object; 0 also when there is none.
ARRANGIO_EXPORT std::int32_t SB_Term(void);

}  // extern "C"
