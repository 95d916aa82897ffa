// Moves as text in English draughts numbering: "11-15", captures the Hub way ("15x31x19x28":
// from, to, each square taken) and the PDN way ("15x24x31", each landing); and reading them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitboard/moves.h"

namespace keth::engine {

// The squares taken, in the order they are taken (squares 0..31).
std::vector<int> CapturedSquares(const bitboard::Move& move);

// "11-15"; a capture "15x24x19" and for several "15x31x19x28": from, to, then every
// square taken in the order taken.
std::string HubMoveText(const bitboard::Move& move);
// "11-15"; a capture by every square landed on, "15x24x31".
std::string PdnMoveText(const bitboard::Move& move);

struct ReadMoveResult {
  std::optional<bitboard::Move> move;
  std::string error;  // when there is no move: why the text names none
};

// The legal move of `position` that `text` names, in either form. A capture may also be
// written by its two ends alone ("15x31") or with a dash when that names one move.
ReadMoveResult ReadMove(const bitboard::Position& position, bitboard::Rules rules,
                        std::string_view text);

}  // namespace keth::engine
