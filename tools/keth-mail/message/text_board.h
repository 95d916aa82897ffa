// A position drawn in text, as one player sees it on the screen: their own men at the
// bottom, the square names they read round the edge.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/board_state.h"

namespace keth::mail {

// The lines of the board held from the side of seat `heldFor` (1 or 2), drawn from the
// side of seat `viewer`: light squares blank, empty dark squares ".", player one's men
// "x" and kings "X", player two's men "o" and kings "O". `names` (indices 1 and 2) name the
// players in the legend below the board.
std::vector<std::string> TextBoard(const Grid& pieces, const Grid& kings, int heldFor, int viewer,
                                   const std::array<std::string, 3>& names);

}  // namespace keth::mail
