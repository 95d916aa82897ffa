// The opening book: for positions of the first moves, the move a long search chose (made by
// bench/book.cpp, built into the program); the same under both rule sets, no king so early.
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
