// The opening book: for the positions of the first moves of a game, the move a long
// search chose, made by bench/book.cpp and built into the program. The openings are the
// same under both rule sets, as no king is made this early.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bitboard/moves.h"

namespace keth::engine {

// The book's move for the position, if it has one and it is legal there.
std::optional<bitboard::Move> BookMove(const bitboard::Position& position, bitboard::Rules rules);

// The positions the book holds, as text.
std::vector<std::string> BookPositions();

}  // namespace keth::engine
