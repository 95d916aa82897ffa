// Composing the reply by mail: the optional note, the whole game as message text, and
// the outbound record.
#pragma once

#include <string>

namespace keth {

struct Game;

void ComposeReply(Game& game, std::string& status, const std::string& kind, int final);
std::string MakeUniqueName(Game& game);

// The game date "DD-MM-YY" of a first move from DateText's "MM-DD-YYYY".
std::string GameDateOf(const std::string& dateText);
// The game identifier "HH.MM.SS.N" from TimeText's "HH:MM:SS" and a random fraction
// 0 <= f < 1, with N the whole part of f x 200000.
std::string UniqueNameOf(const std::string& timeText, double fraction);

}  // namespace keth
