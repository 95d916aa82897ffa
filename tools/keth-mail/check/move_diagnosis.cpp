// Explaining a received position that does not follow from the one sent: the squares whose
// pieces changed are compared with what the legal moves of the mover would have done, and
// the first explanations that fit are put into words.
#include "check/move_diagnosis.h"

#include <algorithm>
#include <cstdlib>

#include "message/received_message.h"
#include "rules/board_model.h"
#include "rules/move_generator.h"
#include "rules/rules.h"

namespace keth::mail {

namespace {

using Squares = std::vector<GridSquare>;

bool Contains(const Squares& squares, const GridSquare& square) {
  return std::find(squares.begin(), squares.end(), square) != squares.end();
}

// The squares whose pieces differ between the two positions.
struct Changes {
  Squares moverGone, moverNew;    // the mover's pieces that left a square, and arrived on one
  Squares otherGone, otherNew;    // the same for the other side's pieces
  Squares becameKing, becameMan;  // a piece that stayed, with its king mark changed
};

void NoteSquare(Changes& c, const Situation& s, int row, int column) {
  const char mover = MoverMark(s.mover);
  const char before = ReadSquare(s.sent.PieceGrid, row, column);
  const char after = ReadSquare(s.received.PieceGrid, row, column);
  const GridSquare square{row, column};
  if (before == mover && after != mover) c.moverGone.push_back(square);
  if (after == mover && before != mover) c.moverNew.push_back(square);
  if (HoldsPiece(before) && before != mover && after != before) c.otherGone.push_back(square);
  if (HoldsPiece(after) && after != mover && after != before) c.otherNew.push_back(square);
  if (before != after || !HoldsPiece(before)) return;
  const bool wasKing = IsKing(s.sent, row, column);
  const bool isKing = IsKing(s.received, row, column);
  if (!wasKing && isKing) c.becameKing.push_back(square);
  if (wasKing && !isKing) c.becameMan.push_back(square);
}

Changes ChangesOf(const Situation& s) {
  Changes c;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) NoteSquare(c, s, row, column);
  }
  return c;
}

// Everything one diagnosis looks at.
struct Look {
  const Situation& s;
  std::vector<LegalMove> moves;  // the mover's legal moves from the position sent
  Changes changes;
  std::vector<std::string> problems;

  std::string Name(const GridSquare& square) const {
    return SquareName(square.row, square.column, s.mover);
  }
  static std::string PieceWord(const BoardState& board, const GridSquare& square) {
    return IsKing(board, square.row, square.column) ? "king" : "man";
  }
  void Add(const std::string& problem) {
    if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
      problems.push_back(problem);
    }
  }
};

std::string MoveText(const Look& look, const LegalMove& move) {
  std::string text = look.Name({move.hops.front().fromRow, move.hops.front().fromCol});
  for (const Hop& hop : move.hops) {
    text += (hop.CaptureDirection != 0 ? "x" : "-") + look.Name({hop.toRow, hop.toCol});
  }
  return text;
}

GridSquare FromOf(const LegalMove& move) {
  return {move.hops.front().fromRow, move.hops.front().fromCol};
}
GridSquare ToOf(const LegalMove& move) {
  return {move.hops.back().toRow, move.hops.back().toCol};
}

void LookForAppearedOtherPieces(Look& look) {
  for (const GridSquare& square : look.changes.otherNew) {
    look.Add("a " + Look::PieceWord(look.s.received, square) + " of " + look.s.otherName +
             "'s appeared on " + look.Name(square));
  }
}

// The same player moving twice: a legal move, then another from the position it gave.
// True when that is exactly the position received.
bool FoundTwoMoves(Look& look) {
  for (const LegalMove& first : look.moves) {
    for (const LegalMove& second : LegalMoves(first.after, look.s.mover)) {
      if (SameCarriedPosition(second.after, look.s.received)) {
        look.Add("two moves were made: " + MoveText(look, first) + ", then " +
                 MoveText(look, second));
        return true;
      }
    }
  }
  return false;
}

// Several pieces of the mover moved, though not by two legal moves.
void LookForSeveralMoved(Look& look) {
  const Changes& c = look.changes;
  if (c.moverGone.size() >= 2 && c.moverNew.size() >= 2) {
    look.Add("two moves were made: pieces of " + look.s.moverName + "'s left " +
             look.Name(c.moverGone[0]) + " and " + look.Name(c.moverGone[1]));
  }
}

// A received position that is exactly a capture sequence cut short.
bool FoundEarlyStop(Look& look) {
  if (look.s.endsGame) return false;
  for (const LegalMove& move : look.moves) {
    for (std::size_t k = 1; k < move.hops.size(); ++k) {
      const BoardState part = PositionAfterHops(look.s.sent, move.hops, k);
      if (!SameCarriedPosition(part, look.s.received)) continue;
      const GridSquare at{move.hops[k - 1].toRow, move.hops[k - 1].toCol};
      look.Add("the capture sequence stopped early: the " + Look::PieceWord(part, at) + " on " +
               look.Name(at) + " had to take again on " + look.Name(JumpedSquare(move.hops[k])));
      return true;
    }
  }
  return false;
}

// Pieces of the mover that came from nowhere: more arrived than left, and those that no
// legal move of a piece that left explains.
void LookForAppearedMoverPieces(Look& look) {
  const Changes& c = look.changes;
  if (c.moverNew.size() <= c.moverGone.size()) return;
  Squares appeared;
  std::size_t explained = 0;
  for (const GridSquare& square : c.moverNew) {
    const bool arrival = std::any_of(look.moves.begin(), look.moves.end(), [&](const LegalMove& m) {
      return Contains(c.moverGone, FromOf(m)) && ToOf(m) == square;
    });
    if (arrival && explained < c.moverGone.size()) {
      ++explained;
    } else {
      appeared.push_back(square);
    }
  }
  for (const GridSquare& square : appeared) {
    look.Add("a " + Look::PieceWord(look.s.received, square) + " of " + look.s.moverName +
             "'s appeared on " + look.Name(square));
  }
}

// One piece went from `from` to `to` by a legal move, but the rest of the board is not
// what that move gives: pieces taken or kept, or a king mark, differ.
void ExplainLegalPath(Look& look, const LegalMove& move) {
  Squares jumped;
  for (const Hop& hop : move.hops) {
    if (hop.CaptureDirection != 0) jumped.push_back(JumpedSquare(hop));
  }
  for (const GridSquare& square : look.changes.otherGone) {
    if (!Contains(jumped, square)) {
      look.Add(look.s.otherName + "'s " + Look::PieceWord(look.s.sent, square) + " on " +
               look.Name(square) + " was taken without being jumped");
    }
  }
  for (const GridSquare& square : jumped) {
    if (!Contains(look.changes.otherGone, square)) {
      look.Add("the piece jumped on " + look.Name(square) + " was not taken");
    }
  }
  const GridSquare to = ToOf(move);
  const bool shouldBeKing = IsKing(move.after, to.row, to.column);
  const bool isKing = IsKing(look.s.received, to.row, to.column);
  if (isKing && !shouldBeKing) look.Add("a king appeared on " + look.Name(to));
  if (!isKing && shouldBeKing) {
    look.Add("the piece that reached " + look.Name(to) + " is not a king");
  }
}

// Why one piece cannot go from `from` to `to` in one move.
void ExplainIllegalPath(Look& look, const GridSquare& from, const GridSquare& to) {
  const bool king = IsKing(look.s.sent, from.row, from.column);
  const std::string piece = look.s.moverName + "'s " + (king ? "king" : "man");
  const int dRow = to.row - from.row;
  const int dCol = to.column - from.column;
  const bool mustCapture = !look.moves.empty() && look.moves.front().Captures();
  if (mustCapture && look.changes.otherGone.empty()) {
    const auto own = std::find_if(look.moves.begin(), look.moves.end(),
                                  [&](const LegalMove& m) { return FromOf(m) == from; });
    const LegalMove& capture = own != look.moves.end() ? *own : look.moves.front();
    look.Add(look.s.moverName + " had to capture on " +
             look.Name(JumpedSquare(capture.hops.front())));
  }
  if (!king && dRow > 0) {
    look.Add("a man moved backwards: from " + look.Name(from) + " to " + look.Name(to));
  } else if (std::abs(dRow) != std::abs(dCol)) {
    look.Add(piece + " moved from " + look.Name(from) + " to " + look.Name(to) +
             ", off its diagonals");
  } else if (std::abs(dRow) == 2 && look.changes.otherGone.empty()) {
    look.Add(piece + " moved two squares from " + look.Name(from) + " to " + look.Name(to) +
             " without capturing");
  } else if (!mustCapture || !look.changes.otherGone.empty()) {
    look.Add(piece + " cannot go from " + look.Name(from) + " to " + look.Name(to) +
             " in one move");
  }
  const bool nowKing = IsKing(look.s.received, to.row, to.column);
  if (!king && nowKing && to.row != 1) look.Add("a king appeared on " + look.Name(to));
}

// One piece of the mover left a square and one arrived on another.
void LookAtOnePieceMoved(Look& look) {
  const Changes& c = look.changes;
  if (c.moverGone.size() != 1 || c.moverNew.size() != 1) return;
  const GridSquare from = c.moverGone[0];
  const GridSquare to = c.moverNew[0];
  const auto legal = std::find_if(look.moves.begin(), look.moves.end(), [&](const LegalMove& m) {
    return FromOf(m) == from && ToOf(m) == to;
  });
  if (legal != look.moves.end()) {
    ExplainLegalPath(look, *legal);
  } else {
    ExplainIllegalPath(look, from, to);
  }
}

void LookAtKingMarks(Look& look) {
  for (const GridSquare& square : look.changes.becameKing) {
    look.Add("a king appeared on " + look.Name(square));
  }
  for (const GridSquare& square : look.changes.becameMan) {
    look.Add("the king on " + look.Name(square) + " became a man");
  }
}

// Pieces that are simply gone: the other side's without a capture that explains them,
// the mover's beyond those that moved.
void LookForVanishedPieces(Look& look) {
  const Changes& c = look.changes;
  const bool onePieceMoved = c.moverGone.size() == 1 && c.moverNew.size() == 1;
  if (!onePieceMoved) {
    for (const GridSquare& square : c.otherGone) {
      look.Add(look.s.otherName + "'s " + Look::PieceWord(look.s.sent, square) + " on " +
               look.Name(square) + " disappeared");
    }
  }
  for (std::size_t k = c.moverNew.size(); k < c.moverGone.size(); ++k) {
    const GridSquare& square = c.moverGone[k];
    look.Add(look.s.moverName + "'s " + Look::PieceWord(look.s.sent, square) + " on " +
             look.Name(square) + " disappeared");
  }
}

}  // namespace

std::vector<std::string> DiagnosePosition(const Situation& situation) {
  Look look{situation, LegalMoves(situation.sent, situation.mover), ChangesOf(situation), {}};
  const bool unchanged = SameCarriedPosition(situation.sent, situation.received);
  if (unchanged && !situation.endsGame) look.Add("no move was made: the position is the one sent");
  if (!unchanged && look.moves.empty()) {
    look.Add(situation.moverName + " had no legal move and could only resign");
  }
  LookForAppearedOtherPieces(look);
  if (FoundTwoMoves(look) || FoundEarlyStop(look)) return look.problems;
  LookForSeveralMoved(look);
  LookForAppearedMoverPieces(look);
  LookAtOnePieceMoved(look);
  LookAtKingMarks(look);
  LookForVanishedPieces(look);
  if (look.problems.empty()) {
    look.Add("the position does not follow from the one sent by one legal move of " +
             situation.moverName);
  }
  return look.problems;
}

}  // namespace keth::mail
