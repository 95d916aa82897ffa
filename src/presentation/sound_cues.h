// The end-of-game tune, played in the background when sound is on.
#pragma once

namespace keth {

struct Game;

inline constexpr const char* kEndOfGameTune =
    "L16O2CL16CL16CL16CL16EL16AL16GL16EL16CO1L16GL16GL16GL16GO2L16CO1L16AO2L16C";

void PlayCue(Game& game);

}  // namespace keth
