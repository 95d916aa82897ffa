// Writing moves in the two capture notations and reading them back against the legal
// moves of a position: a text is accepted when it names exactly one of them.
#include "engine/notation.h"

#include <algorithm>
#include <vector>

namespace keth::engine {

using bitboard::Bits;
using bitboard::Move;
using bitboard::MoveList;

namespace {

int Midpoint(int from, int to) {
  return bitboard::SquareOfBit((bitboard::BitOfSquare(from) + bitboard::BitOfSquare(to)) / 2);
}

// The numbers of a move text and whether they were joined by "x"; nothing when it is not
// a list of 1..32 joined by "-" or "x".
struct Numbers {
  std::vector<int> squares;  // 0..31
  bool crosses = false;
  bool dashes = false;
};
std::optional<Numbers> Split(std::string_view text) {
  Numbers numbers;
  int value = -1;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\0';
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 32) return std::nullopt;
      continue;
    }
    if (value < 1) return std::nullopt;
    numbers.squares.push_back(value - 1);
    value = -1;
    if (c == 'x' || c == 'X') {
      numbers.crosses = true;
    } else if (c == '-') {
      numbers.dashes = true;
    } else if (c != '\0') {
      return std::nullopt;
    }
  }
  if (numbers.squares.size() < 2 || (numbers.crosses && numbers.dashes)) return std::nullopt;
  return numbers;
}

// The move that the squares name as a path of landings, if every hop is a jump.
bool NamesPath(const Move& move, const std::vector<int>& squares) {
  if (!move.IsCapture() || squares.size() != static_cast<std::size_t>(move.hops) + 1) return false;
  if (squares.front() != move.from || squares.back() != move.to) return false;
  Bits taken = 0;
  for (std::size_t i = 0; i + 1 < squares.size(); ++i) {
    // A jump is two equal diagonal steps, over a square of the board.
    const int a = bitboard::BitOfSquare(squares[i]);
    const int b = bitboard::BitOfSquare(squares[i + 1]);
    const int d = b - a;
    if (d != 8 && d != 10 && d != -8 && d != -10) return false;
    if ((a + b) / 2 % 9 == 8) return false;
    taken |= bitboard::SquareBit(bitboard::SquareOfBit((a + b) / 2));
  }
  return taken == move.captured;
}

// The move that the squares name as from, to and the squares taken (in any order).
bool NamesEnds(const Move& move, const std::vector<int>& squares) {
  if (squares.front() != move.from || squares[1] != move.to) return false;
  if (squares.size() == 2) return true;
  Bits taken = 0;
  for (std::size_t i = 2; i < squares.size(); ++i) taken |= bitboard::SquareBit(squares[i]);
  return taken == move.captured && squares.size() - 2 == static_cast<std::size_t>(move.hops);
}

}  // namespace

std::vector<int> CapturedSquares(const Move& move) {
  std::vector<int> taken;
  if (!move.IsCapture()) return taken;
  int at = move.from;
  for (int i = 0; i < move.hops; ++i) {
    taken.push_back(Midpoint(at, move.Landing(i)));
    at = move.Landing(i);
  }
  return taken;
}

std::string HubMoveText(const Move& move) {
  if (!move.IsCapture()) return std::to_string(move.from + 1) + "-" + std::to_string(move.to + 1);
  std::string text = std::to_string(move.from + 1) + "x" + std::to_string(move.to + 1);
  for (int square : CapturedSquares(move)) text += "x" + std::to_string(square + 1);
  return text;
}

std::string PdnMoveText(const Move& move) {
  std::string text = std::to_string(move.from + 1);
  for (int i = 0; i < move.hops; ++i) {
    text += (move.IsCapture() ? "x" : "-") + std::to_string(move.Landing(i) + 1);
  }
  return text;
}

ReadMoveResult ReadMove(const bitboard::Position& position, bitboard::Rules rules,
                        std::string_view text) {
  ReadMoveResult result;
  const std::optional<Numbers> numbers = Split(text);
  if (!numbers) {
    result.error = "'" + std::string(text) + "' is not a move (squares 1 to 32 joined by - or x)";
    return result;
  }
  MoveList moves;
  bitboard::GenerateMoves(position, rules, moves);
  std::vector<const Move*> named;
  for (const Move& move : moves) {
    bool names = false;
    if (!move.IsCapture()) {
      names = numbers->squares.size() == 2 && !numbers->crosses &&
              numbers->squares[0] == move.from && numbers->squares[1] == move.to;
    } else {
      names = NamesPath(move, numbers->squares) || NamesEnds(move, numbers->squares);
    }
    if (names) named.push_back(&move);
  }
  if (named.size() == 1) {
    result.move = *named.front();
  } else if (named.empty()) {
    result.error = "'" + std::string(text) + "' is not a legal move here";
    if (!moves.empty() && moves[0].IsCapture()) result.error += " (a capture is compulsory)";
  } else {
    result.error = "'" + std::string(text) + "' could be several moves; name the squares taken";
  }
  return result;
}

}  // namespace keth::engine
