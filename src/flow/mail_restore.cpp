// Restoring a game by mail. Until play by mail is built, its first step ends the program.
#include "flow/mail_restore.h"

#include "flow/game.h"

namespace keth {

Step RestoreMailGame(Game& game) { game.m.EndProgram(); }

}  // namespace keth
