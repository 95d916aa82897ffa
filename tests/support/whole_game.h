// Test support: one whole game between player one (ALPHA in the mail tests) and player
// two, played to its end: a capture and recapture, capture sequences that crown, kings
// capturing both ways and onto the far row, and the last piece taken by player one.
#pragma once

#include <string>
#include <vector>

namespace keth::test {

// The moves in order, named by the squares both players read on their boards; "+"
// separates the hops of a capture.
inline const std::vector<std::string>& WholeGameMoves() {
  static const std::vector<std::string> moves = {
      "G3F4", "D6E5",      "F4D6",      "E7C5", "C3B4", "F8E7",      "B4D6+D6F8",
      "H6G5", "F8H6+H6F4", "D8E7",      "E3D4", "B6C5", "D4B6+B6D8", "H8G7",
      "D2E3", "F6G5",      "F4H6+H6F8", "B8C7", "D8B6", "A7C5",      "F8D6+D6B4"};
  return moves;
}

}  // namespace keth::test
