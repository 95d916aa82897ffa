// Composing the reply by mail: the optional note, the whole game as message text, and
// the outbound record.
#pragma once

#include <string>

namespace keth {

struct Game;

void ComposeReply(Game& game, std::string& status, const std::string& kind, int final);
std::string MakeUniqueName(Game& game);

}  // namespace keth
