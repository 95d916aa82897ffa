// Checking a received game message: the game, players and counter against the message sent
// last, then the position against the legal moves of the opponent; and the position of
// any message from player one's side, with the notice for a side that cannot move.
#include "check/move_check.h"

#include "check/move_diagnosis.h"
#include "exchange/message_grammar.h"
#include "machine/texts.h"
#include "message/received_message.h"
#include "rules/board_model.h"
#include "rules/move_generator.h"
#include "rules/rules.h"

namespace keth::mail {

namespace {

using Problems = std::vector<std::string>;

int Other(int seat) {
  return seat == 1 ? 2 : 1;
}

bool HasStatus(const MessageFacts& facts, const char* status) {
  return facts.status == std::optional<std::string>(status);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A counter as the message holds it: a plain number as it stands, anything else quoted.
std::string Counter(const std::string& text) {
  const bool number = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  return number ? text : Quoted(text);
}

std::string BothPlayers(const MessageFacts& facts) {
  return PlayerLabel(facts, 1) + " and " + PlayerLabel(facts, 2);
}

// The same game as the message sent: identifier, players, header lines and date.
void CompareGame(const MessageFacts& sent, const MessageFacts& got, Problems& problems) {
  if (got.gameId != sent.gameId) {
    problems.push_back("the game identifier is " + Quoted(got.gameId) + ", the game sent is " +
                       Quoted(sent.gameId));
  }
  if (got.players[1] != sent.players[1] || got.players[2] != sent.players[2]) {
    problems.push_back("the players are " + BothPlayers(got) + ", the game sent was between " +
                       BothPlayers(sent));
  }
  if (got.header1 != sent.header1) {
    problems.push_back("header line 1 is " + Quoted(got.header1) + ", the message sent had " +
                       Quoted(sent.header1));
  }
  if (got.header2 != sent.header2) {
    problems.push_back("header line 2 is " + Quoted(got.header2) + ", the message sent had " +
                       Quoted(sent.header2));
  }
  if (got.gameDate != sent.gameDate) {
    problems.push_back("the game's date is " + Quoted(got.gameDate) + ", the game sent is dated " +
                       Quoted(sent.gameDate));
  }
}

void CheckStatus(const MessageFacts& got, Problems& problems) {
  if (!got.status) {
    problems.push_back("the message has no status line (it has no note section \"MESS=\")");
  } else if (*got.status != "P" && *got.status != "R") {
    problems.push_back("the status is " + Quoted(*got.status) +
                       ": an answer to a move is \"P\" (the next move) or \"R\" (the end of the "
                       "game)");
  }
}

// A move ("P") counts itself; an end of the game ("R") repeats the counter it answers.
void CheckCounter(const std::optional<MessageFacts>& sent, const MessageFacts& got,
                  Problems& problems) {
  const bool ends = HasStatus(got, "R");
  const std::string last = sent ? sent->moveCounter : "";
  const std::string expected = ends ? last : NextMoveCounter(last);
  if (got.moveCounter == expected) return;
  const std::string shown = "the move counter is " + Counter(got.moveCounter);
  if (!sent) {
    problems.push_back(shown + ", the first message of a game has " +
                       (ends ? std::string("none") : Counter(expected)));
  } else if (ends) {
    problems.push_back(shown + ", a message that ends the game repeats the last one sent, " +
                       Counter(last));
  } else {
    problems.push_back(shown + ", the last move sent was " + Counter(last));
  }
}

void CheckSections(const MessageFacts& got, Problems& problems) {
  if (!got.hasBoard) problems.push_back("the message has no board (no \"GAME=\" section)");
  if (!got.hasKings) problems.push_back("the message has no kings (no \"KINGS=\" section)");
}

std::string HopText(const Hop& hop, int mover) {
  return SquareName(hop.fromRow, hop.fromCol, mover) + "-" +
         SquareName(hop.toRow, hop.toCol, mover);
}

std::string HopDigits(const Hop& hop) {
  return std::to_string(hop.fromRow) + std::to_string(hop.fromCol) + std::to_string(hop.toRow) +
         std::to_string(hop.toCol);
}

MadeMove MadeOf(const std::vector<Hop>& hops, std::size_t count, int mover, MoveKind kind) {
  MadeMove made;
  made.kind = kind;
  made.player = mover;
  for (std::size_t i = 0; i < count && i < hops.size(); ++i) {
    const Hop& hop = hops[i];
    made.hopDigits += HopDigits(hop);
    if (i == 0) made.squares.push_back(SquareName(hop.fromRow, hop.fromCol, mover));
    made.squares.push_back(SquareName(hop.toRow, hop.toCol, mover));
    if (hop.CaptureDirection != 0) {
      const GridSquare over = JumpedSquare(hop);
      made.captured.push_back(SquareName(over.row, over.column, mover));
    }
  }
  for (std::size_t i = 0; i < made.squares.size(); ++i) {
    if (i > 0) made.text += made.captured.empty() ? "-" : "x";
    made.text += made.squares[i];
  }
  return made;
}

// Whether the move's last hop is a king's capture onto row 1 after which the king could
// have captured again.
bool KingStopsOnFarRow(const BoardState& before, const LegalMove& move) {
  const Hop& last = move.hops.back();
  if (last.CaptureDirection == 0 || last.toRow != 1) return false;
  const BoardState beforeLast = PositionAfterHops(before, move.hops, move.hops.size() - 1);
  return IsKing(beforeLast, last.fromRow, last.fromCol) &&
         FindFurtherCapture(move.after, last.toRow, last.toCol) == 1;
}

// A whole legal move made from `before`.
MadeMove MadeOfWhole(const BoardState& before, const LegalMove& move, int mover, MoveKind kind) {
  MadeMove made = MadeOf(move.hops, move.hops.size(), mover, kind);
  made.kingStoppedOnFarRow = KingStopsOnFarRow(before, move);
  return made;
}

// The last hop the message records, against the hop the move ended with ("" for none).
void CheckLastHop(const MessageFacts& got, const std::vector<Hop>& hops, std::size_t count,
                  int mover, Problems& problems) {
  const std::string expected = count == 0 ? "" : HopDigits(hops[count - 1]);
  if (got.lastMove == expected) return;
  const std::string recorded = "the last move recorded is " + Quoted("LASTMOVE=" + got.lastMove);
  if (count == 0) {
    problems.push_back(recorded + ", but no hop was made");
  } else {
    problems.push_back(recorded + ", the move made ended with " + HopText(hops[count - 1], mover));
  }
}

// What the position check needs to know.
struct Turn {
  BoardState sent;      // the position sent, mover's side, as carried
  BoardState received;  // the position received, turned to the mover's side
  int mover = 0;
  std::string moverName, otherName;
};

struct PositionOutcome {
  Problems problems;
  std::optional<MadeMove> made;
};

// The legal moves that give the received position; those whose last hop is the one the
// message records come first.
std::vector<LegalMove> MovesGiving(const Turn& turn, const BoardState& target,
                                   const std::string& lastMove) {
  std::vector<LegalMove> found;
  for (LegalMove& move : LegalMoves(turn.sent, turn.mover)) {
    if (!SameCarriedPosition(move.after, target)) continue;
    const bool recorded = HopDigits(move.hops.back()) == lastMove;
    found.insert(recorded ? found.begin() : found.end(), std::move(move));
  }
  return found;
}

PositionOutcome Diagnosed(const Turn& turn, bool endsGame) {
  Situation situation{turn.sent,      turn.received,  turn.mover,
                      turn.moverName, turn.otherName, endsGame};
  return {DiagnosePosition(situation), std::nullopt};
}

PositionOutcome CheckMovePosition(const Turn& turn, const MessageFacts& got) {
  const std::vector<LegalMove> found = MovesGiving(turn, turn.received, got.lastMove);
  if (found.empty()) return Diagnosed(turn, false);
  PositionOutcome outcome;
  const LegalMove& move = found.front();
  if (!HasPieces(move.after, Other(turn.mover))) {
    outcome.problems.push_back(turn.moverName + " took " + turn.otherName +
                               "'s last piece: such a move ends the game (status \"R\"), it "
                               "does not ask for the next move (status \"P\")");
  }
  CheckLastHop(got, move.hops, move.hops.size(), turn.mover, outcome.problems);
  outcome.made = MadeOfWhole(turn.sent, move, turn.mover, MoveKind::Move);
  return outcome;
}

// The hops made before a resignation: none, or the first `count` of a capture sequence
// that had to go on.
struct PartMove {
  std::vector<Hop> hops;
  std::size_t count = 0;
};

std::optional<PartMove> ResignedAfter(const Turn& turn) {
  if (SameCarriedPosition(turn.sent, turn.received)) return PartMove{};
  for (const LegalMove& move : LegalMoves(turn.sent, turn.mover)) {
    for (std::size_t k = 1; k < move.hops.size(); ++k) {
      if (SameCarriedPosition(PositionAfterHops(turn.sent, move.hops, k), turn.received)) {
        return PartMove{move.hops, k};
      }
    }
  }
  return std::nullopt;
}

// A whole move that ends the game must have taken the receiver's last piece.
PositionOutcome CheckWinningMove(const Turn& turn, const MessageFacts& got, const LegalMove& move) {
  PositionOutcome outcome;
  if (HasPieces(move.after, Other(turn.mover))) {
    outcome.problems.push_back(turn.moverName + " made a whole move (" +
                               MadeOf(move.hops, move.hops.size(), turn.mover, {}).text +
                               ") and ended the game, but " + turn.otherName +
                               " still has pieces: a resignation sends the position before "
                               "the move");
  }
  CheckLastHop(got, move.hops, 0, turn.mover, outcome.problems);
  outcome.made = MadeOfWhole(turn.sent, move, turn.mover, MoveKind::LastPiece);
  return outcome;
}

// An end of the game: a whole move that took the receiver's last piece, or a resignation
// (the position as sent, or after part of a capture sequence).
PositionOutcome CheckEndPosition(const Turn& turn, const MessageFacts& got) {
  const std::vector<LegalMove> found = MovesGiving(turn, turn.received, "");
  if (!found.empty()) return CheckWinningMove(turn, got, found.front());
  const std::optional<PartMove> part = ResignedAfter(turn);
  if (!part) return Diagnosed(turn, true);
  PositionOutcome outcome;
  CheckLastHop(got, part->hops, part->count, turn.mover, outcome.problems);
  outcome.made = MadeOf(part->hops, part->count, turn.mover, MoveKind::Resignation);
  return outcome;
}

// `names`: the message that names the players, the one sent when there is one.
Turn TurnOf(const BoardState& sentMoverSide, const MessageFacts& got, const MessageFacts& names,
            int mover) {
  Turn turn;
  turn.mover = mover;
  turn.moverName = PlayerLabel(names, mover);
  turn.otherName = PlayerLabel(names, Other(mover));
  turn.sent = Carried(sentMoverSide);
  const int writtenFrom = HasStatus(got, "R") ? mover : Other(mover);
  turn.received = FromSideOf(got.grids, writtenFrom, mover);
  return turn;
}

// The seat of this station's user in the game, or a problem when the user is none of
// the players.
int LocalSeat(const MessageFacts& game, const std::string& localUserName, Problems& problems) {
  const int seat = SeatOf(game, localUserName);
  if (seat == 0) {
    problems.push_back(Quoted(TrimRight(localUserName)) + " is not one of the players (" +
                       BothPlayers(game) + ")");
  }
  return seat;
}

// Where the opponent moved from: the position of the message sent last, from the side of
// the player it was addressed to, or the starting position for a game's first message.
struct Origin {
  BoardState moverSide;
  int mover = 0;
};

std::optional<Origin> OriginOf(const std::optional<MessageFacts>& sent, const MessageFacts& got,
                               const std::string& localUserName, Problems& problems) {
  const int local = LocalSeat(sent ? *sent : got, localUserName, problems);
  if (local == 0) return std::nullopt;
  Origin origin;
  origin.mover = Other(local);
  if (!sent) {
    if (local == 1) {
      problems.push_back(PlayerLabel(got, 1) +
                         " is player one, who starts the game: the first message of a game "
                         "comes from player one's station");
    }
    InitBoard(origin.moverSide);
    return origin;
  }
  if (!HasStatus(*sent, "P")) {
    problems.push_back("the game ended with the message sent last (status " +
                       Quoted(sent->status.value_or("")) + "): no move can follow it");
    return std::nullopt;
  }
  origin.moverSide = sent->grids;  // written from the side of its addressee, the mover
  return origin;
}

void CheckSender(const MessageFacts& got, const MessageFacts& names, int mover,
                 Problems& problems) {
  if (got.senderName == names.players[mover]) return;
  problems.push_back("the message is signed by " + Quoted(got.senderName) + ", but it was " +
                     PlayerLabel(names, mover) + "'s move");
}

// After a move: the receiver to move, with pieces but no legal move.
void NoteBlockedReceiver(const MessageFacts& got, int mover, MoveCheckResult& result) {
  if (!HasStatus(got, "P")) return;
  const int local = Other(mover);
  if (!HasPieces(got.grids, local) || CountLegalMoves(got.grids, local) != 0) return;
  result.noLegalMove = true;
  result.noLegalMoveNotice = "no legal move: " + PlayerLabel(got, local) + " can only resign";
}

}  // namespace

MessagePosition ReadMessagePosition(const std::string& messageText) {
  const MessageFacts facts = ReadMessageFacts(messageText);
  MessagePosition position;
  position.status = facts.status.value_or("");
  position.players = facts.players;
  position.sender = SenderSeat(facts);
  if (position.status == "P") position.toMove = Other(position.sender);
  position.board = FromSideOf(facts.grids, WrittenFromSeat(facts), 1);
  return position;
}

std::string NoLegalMoveNotice(const std::string& messageText) {
  const MessagePosition position = ReadMessagePosition(messageText);
  if (position.toMove == 0) return "";
  const BoardState board = FromSideOf(position.board, 1, position.toMove);
  if (!HasPieces(board, position.toMove) || CountLegalMoves(board, position.toMove) != 0) {
    return "";
  }
  MessageFacts names;
  names.players = position.players;
  return "no legal move: " + PlayerLabel(names, position.toMove) + " can only resign";
}

MoveCheckResult CheckReceivedMove(const std::optional<std::string>& lastSentText,
                                  const std::string& receivedText,
                                  const std::string& localUserName) {
  MoveCheckResult result;
  std::optional<MessageFacts> sent;
  if (lastSentText) sent = ReadMessageFacts(*lastSentText);
  const MessageFacts got = ReadMessageFacts(receivedText);
  if (sent) CompareGame(*sent, got, result.problems);
  const std::optional<Origin> origin = OriginOf(sent, got, localUserName, result.problems);
  CheckStatus(got, result.problems);
  CheckCounter(sent, got, result.problems);
  CheckSections(got, result.problems);
  const bool readable =
      got.status && got.hasBoard && got.hasKings && (*got.status == "P" || *got.status == "R");
  if (!origin || !readable) return result;
  const MessageFacts& names = sent ? *sent : got;
  CheckSender(got, names, origin->mover, result.problems);
  const Turn turn = TurnOf(origin->moverSide, got, names, origin->mover);
  PositionOutcome outcome =
      *got.status == "P" ? CheckMovePosition(turn, got) : CheckEndPosition(turn, got);
  result.problems.insert(result.problems.end(), outcome.problems.begin(), outcome.problems.end());
  result.ok = result.problems.empty();
  if (!result.ok) return result;
  result.move = outcome.made;
  NoteBlockedReceiver(got, origin->mover, result);
  return result;
}

}  // namespace keth::mail
