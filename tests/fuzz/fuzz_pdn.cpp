// Fuzz target: a PDN file for the mail companion's strict reader: it reads one game or
// refuses the text saying what and where, never both.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "games/pdn.h"

void keth::fuzz::FuzzOne(Input& in) {
  using namespace keth::mail;
  const std::string text = in.Rest();
  std::string error;
  const std::optional<PdnGame> game = ReadPdn(text, error);
  Check(game.has_value() == error.empty(), "a game is read, or refused with a reason");
  if (std::getenv("KETH_FUZZ_TRACE") != nullptr)  // to see what seeds reach
    std::fprintf(stderr, "%s\n", game ? "read" : error.c_str());
  if (!game) return;
  const std::string& result = game->result;
  Check(result == "1-0" || result == "0-1" || result == "1/2-1/2" || result == "*",
        "the result is one of PDN's four");
  for (const PdnMove& move : game->moves) {
    Check(move.squares.size() >= 2, "a move goes from a square to another");
    for (int square : move.squares) Check(square >= 1 && square <= 32, "squares are 1..32");
  }
}
