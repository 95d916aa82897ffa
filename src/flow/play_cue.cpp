// The end-of-game tune: always in the local game, by mail only when the configuration
// file's sound option holds "ON". It is queued in the background and never waited for.
#include "flow/play_cue.h"

#include "game/game.h"
#include "machine/machine.h"
#include "machine/sound_cues.h"
#include "players/config_file.h"

namespace keth {

void PlayCue(Game& game) {
  if (!game.m.CommandLine().empty()) {
    ReadSoundSetting(game);
  } else {
    game.config.SoundSetting = "ON";
  }
  if (game.config.SoundSetting.find("ON") == std::string::npos) return;
  game.m.PlayTune("MB");
  game.m.PlayTune(kEndOfGameTune);
}

}  // namespace keth
