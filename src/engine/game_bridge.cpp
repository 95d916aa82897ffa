// The square mapping (the same numbering the game's PDN export uses), the grids read into
// sets of squares, hops written out hop by hop, and the opponent's use of the engine.
#include "engine/game_bridge.h"

#include "rules/rules.h"

namespace keth::engine {

using bitboard::Bits;
using bitboard::Move;
using bitboard::Position;
using bitboard::Side;

// Squares 0 to 3 lie on row 8 of player one's grid at columns 7, 5, 3 and 1; the row above starts
// at column 8, and the two patterns alternate up the board. Square 9 has digit 3 and k 1, which
// gives row 6, column 5.
GridSquare GridSquareOf(int square, int player) {
  if (square < 0 || square > 31) return {};
  const int digit = square / 4 + 1;  // the number of the row from player one's side
  const int k = square % 4;
  const GridSquare playerOne{9 - digit, digit % 2 == 1 ? 7 - 2 * k : 8 - 2 * k};
  // Player two holds the board turned by half a turn, so both coordinates are taken from 9: square
  // 9 at (6, 5) becomes (3, 4).
  if (player == 2) return {9 - playerOne.row, 9 - playerOne.column};
  return playerOne;
}

// Undoes GridSquareOf. The half turn is its own inverse, so the same subtraction brings player
// two's square back to player one's grid before the number is worked out.
int SquareOfGridSquare(const GridSquare& grid, int player) {
  GridSquare square = grid;
  if (player == 2) square = {9 - grid.row, 9 - grid.column};
  // This has to come before the arithmetic, which would turn some places off the board into real
  // squares: row 7, column 0 would give k 4 and so square 8.
  if (square.row < 1 || square.row > 8 || square.column < 1 || square.column > 8) return -1;
  if ((square.row + square.column) % 2 == 0) return -1;  // light
  const int digit = 9 - square.row;
  const int k = digit % 2 == 1 ? (7 - square.column) / 2 : (8 - square.column) / 2;
  return 4 * (digit - 1) + k;
}

std::optional<Position> PositionOfGrids(const BoardState& board, int viewer, Side toMove) {
  Position position;
  position.toMove = toMove;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      const char piece = ReadSquare(board.PieceGrid, row, column);
      if (!HoldsPiece(piece)) continue;
      const int square = SquareOfGridSquare({row, column}, viewer);
      if (square < 0) return std::nullopt;
      const Bits bit = bitboard::SquareBit(square);
      (piece == MoverMark(1) ? position.black : position.white) |= bit;
      // One set marks the kings of both colours, so a king's bit is in this set and in its
      // colour's set.
      if (IsKing(board, row, column)) position.kings |= bit;
    }
  }
  if (!bitboard::IsValid(position)) return std::nullopt;
  return position;
}

BoardState GridsOfPosition(const Position& position, int viewer) {
  BoardState board;
  // The loop skips light squares, so their marks stay as set here. Every dark square is
  // overwritten, the empty ones too.
  InitBoard(board);
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      const int square = SquareOfGridSquare({row, column}, viewer);
      if (square < 0) continue;
      const Bits bit = bitboard::SquareBit(square);
      char piece = ' ';
      if (position.black & bit) piece = MoverMark(1);
      if (position.white & bit) piece = MoverMark(2);
      Square(board.PieceGrid, row, column) = piece;
      // A king is marked with its owner's piece mark; men and empty dark squares both get 'N'.
      Square(board.KingGrid, row, column) = (position.kings & bit) ? piece : 'N';
    }
  }
  return board;
}

std::optional<Position> PositionFromGame(const BoardState& board, int currentPlayer) {
  // Without this test a number such as 3 would be read as White to move on grids that were not
  // turned, because only player 2 turns them.
  if (currentPlayer != 1 && currentPlayer != 2) return std::nullopt;
  return PositionOfGrids(board, currentPlayer, currentPlayer == 1 ? Side::Black : Side::White);
}

std::vector<Hop> HopsOfMove(const Move& move, int currentPlayer) {
  std::vector<Hop> hops;
  int at = move.from;
  for (int i = 0; i < move.hops; ++i) {
    const GridSquare from = GridSquareOf(at, currentPlayer);
    const GridSquare to = GridSquareOf(move.Landing(i), currentPlayer);
    Hop hop{from.row, from.column, to.row, to.column, 0};
    if (move.IsCapture()) {
      // Directions are as the mover sees the grid, so one jump has two codes. From square 10 to 17
      // is (6, 3) to (4, 5) for player one, up and right, 2; for player two it is (3, 6) to (5,
      // 4), down and left, 3.
      const bool up = to.row < from.row;
      const bool left = to.column < from.column;
      hop.CaptureDirection = up ? (left ? 1 : 2) : (left ? 3 : 4);
    }
    hops.push_back(hop);
    at = move.Landing(i);
  }
  return hops;
}

std::optional<Move> MoveOfHops(const Position& position, bitboard::Rules rules,
                               const std::vector<Hop>& hops, int currentPlayer) {
  if (hops.empty()) return std::nullopt;
  const int from = SquareOfGridSquare({hops.front().fromRow, hops.front().fromCol}, currentPlayer);
  int at = from;
  Bits taken = 0;
  for (const Hop& hop : hops) {
    // Each hop must start where the last one landed. A first hop from a bad square gets past this
    // as -1 but then matches no legal move.
    if (SquareOfGridSquare({hop.fromRow, hop.fromCol}, currentPlayer) != at) return std::nullopt;
    at = SquareOfGridSquare({hop.toRow, hop.toCol}, currentPlayer);
    if (at < 0) return std::nullopt;
    if (hop.CaptureDirection != 0) {
      const int jumped = SquareOfGridSquare(JumpedSquare(hop), currentPlayer);
      if (jumped < 0) return std::nullopt;
      taken |= bitboard::SquareBit(jumped);
    }
  }
  // Hop sequences that take the same pieces to the same end are one move.
  bitboard::MoveList moves;
  bitboard::GenerateMoves(position, rules, moves);
  for (const Move& move : moves) {
    // The hop count rejects a list padded with a plain hop, which adds nothing to `taken`. The
    // move returned is the generated one, so its landings in between may differ from those in
    // `hops`.
    if (move.from == from && move.to == at && move.captured == taken &&
        move.hops == static_cast<int>(hops.size())) {
      return move;
    }
  }
  return std::nullopt;
}

// EvalWeights{} copies the fitted weights; the first use in the program also has to parse their
// text.
ComputerOpponent::ComputerOpponent(int level, bitboard::Rules rules, std::size_t hashMegabytes)
    : engine_(EngineOptions{rules, hashMegabytes, level, EvalWeights{}}) {}

void ComputerOpponent::SetLevel(int level) {
  engine_.SetStrength(level);
}

void ComputerOpponent::SetTables(std::shared_ptr<const EndgameTables> tables) {
  if (tables) engine_.SetTables(tables->rules(), std::move(tables));
}

std::vector<Hop> ComputerOpponent::Think(const BoardState& board, int currentPlayer,
                                         const std::vector<GamePosition>& history,
                                         const SearchLimits& limits, std::stop_token stop) {
  const std::optional<Position> position = PositionFromGame(board, currentPlayer);
  if (!position) return {};
  std::vector<Position> earlier;
  // Each earlier position is read from the side of its own player to move. Entries that are not
  // positions are dropped and the rest keep their order.
  for (const GamePosition& before : history) {
    if (const auto p = PositionFromGame(before.board, before.currentPlayer)) earlier.push_back(*p);
  }
  const SearchResult result = engine_.Think(*position, earlier, limits, std::move(stop));
  if (!result.hasMove) return {};
  return HopsOfMove(result.best, currentPlayer);
}

std::vector<Hop> ComputerOpponent::ChooseMove(const BoardState& board, int currentPlayer,
                                              const std::vector<GamePosition>& history,
                                              const SearchLimits& limits, std::stop_token stop) {
  return Think(board, currentPlayer, history, limits, std::move(stop));
}

std::vector<Hop> ComputerOpponent::Hint(const BoardState& board, int currentPlayer,
                                        const std::vector<GamePosition>& history,
                                        const SearchLimits& limits, std::stop_token stop) {
  // ChooseMove uses the same engine, so the level is put back after the search; otherwise later
  // moves would be played at top strength. Do not run the two at once on one opponent.
  const int level = engine_.options().strength;
  engine_.SetStrength(kTopStrength);
  std::vector<Hop> hops = Think(board, currentPlayer, history, limits, std::move(stop));
  engine_.SetStrength(level);
  return hops;
}

}  // namespace keth::engine
