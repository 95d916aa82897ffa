// Between the game and the engine: the game's grids as the engine's position, its moves as
// the game's hops, and a computer opponent the game can ask for a move or a hint.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "rules/board_model.h"
#include "rules/move_generator.h"
#include "engine/engine.h"
#include "game/board_state.h"

// The grids are held from the side of the player to move, as the game holds them. Player
// one ("2", moves first) is Black on squares 1-12; player two ("1") is White.

namespace keth::engine {

// The grid square of engine square 0..31 (English number - 1) as `player` (1 or 2) holds
// the grids; and back, -1 for a light square or one off the board.
GridSquare GridSquareOf(int square, int player);
int SquareOfGridSquare(const GridSquare& grid, int player);

// The pieces of grids held from `viewer`'s side, with `toMove` to move. Nothing when a
// piece stands on a light square or a man on the row where it would have been crowned.
std::optional<bitboard::Position> PositionOfGrids(const BoardState& board, int viewer,
                                                  bitboard::Side toMove);
// The grids of a position held from `viewer`'s side, as the game writes them: light
// squares "W" in the piece grid and "0" in the king grid, a man's king mark "N".
BoardState GridsOfPosition(const bitboard::Position& position, int viewer);

// The game's position: grids held from the side of `currentPlayer`, who is to move.
std::optional<bitboard::Position> PositionFromGame(const BoardState& board, int currentPlayer);

// The move as the game's hops in grid squares of the mover's side (`currentPlayer`).
std::vector<Hop> HopsOfMove(const bitboard::Move& move, int currentPlayer);
// The legal move that the game's hops make, if they make one.
std::optional<bitboard::Move> MoveOfHops(const bitboard::Position& position, bitboard::Rules rules,
                                         const std::vector<Hop>& hops, int currentPlayer);

// One position of a game for the opponent's history: the grids and who was to move.
struct GamePosition {
  BoardState board;
  int currentPlayer = 1;
};

// The computer player for the game. ChooseMove blocks while it searches, so the game
// calls it on a worker thread and may stop it through the stop token; several opponents
// may exist at once. Under a depth or node limit the same call always gives the same hops.
class ComputerOpponent {
 public:
  explicit ComputerOpponent(int level = kTopStrength, bitboard::Rules rules = bitboard::Rules::Keth,
                            std::size_t hashMegabytes = 32);

  void SetLevel(int level);  // kWeakestStrength .. kTopStrength
  int Level() const { return engine_.options().strength; }
  void SetTables(std::shared_ptr<const EndgameTables> tables);

  // The hops of the move for the player to move; empty when it has no legal move (or the
  // grids are not a position). `history` holds the game's earlier positions, oldest first.
  std::vector<Hop> ChooseMove(const BoardState& board, int currentPlayer,
                              const std::vector<GamePosition>& history, const SearchLimits& limits,
                              std::stop_token stop = {});
  // The move the engine at its best would play, for a hint.
  std::vector<Hop> Hint(const BoardState& board, int currentPlayer,
                        const std::vector<GamePosition>& history, const SearchLimits& limits,
                        std::stop_token stop = {});

 private:
  std::vector<Hop> Think(const BoardState& board, int currentPlayer,
                         const std::vector<GamePosition>& history, const SearchLimits& limits,
                         std::stop_token stop);
  Engine engine_;
};

}  // namespace keth::engine
