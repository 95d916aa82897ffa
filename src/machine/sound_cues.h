// The end-of-game tune as a music string; the game flow decides when it is played.
#pragma once

namespace keth {

inline constexpr const char* kEndOfGameTune =
    "L16O2CL16CL16CL16CL16EL16AL16GL16EL16CO1L16GL16GL16GL16GO2L16CO1L16AO2L16C";

}  // namespace keth
