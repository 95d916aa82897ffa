// Entering one whole move: a blinking cursor box steered with the arrow keys and fixed
// with Space, or typed square names; Enter submits each hop to the rules, Esc offers
// resignation, and a capture sequence keeps the same piece hopping.
#include "board/move_entry.h"

#include <string>

#include "board/board_drawing.h"
#include "game/game.h"
#include "machine/key_codes.h"
#include "machine/machine.h"
#include "machine/prompt_box.h"
#include "machine/texts.h"
#include "machine/wait_hint.h"
#include "rules/board_model.h"
#include "rules/rules.h"

namespace keth {

namespace {

constexpr int kPromptColour = 14;
constexpr int kTypedColour = 14;

constexpr const char* kResignQuestion = "Do you want to resign (Y)?  <Enter> to continue.";
constexpr const char* kSelectQuestion =
    " , select which piece you want to move, or press <Enter> to submit move.";
constexpr const char* kChooseBothMessage =
    "You must select a FROM and TO position, this is done by pressing <SPACE> on required "
    "square.";
constexpr const char* kAnotherCaptureMessage =
    "You are able to take another of the opponents pieces.";

// The state of one call of EnterMove.
struct Entry {
  Entry(Game& g, const int& redraw) : game(g), RedrawAfterMove(redraw) {}
  Game& game;
  const int& RedrawAfterMove;
  int SelectPhase = 0;     // 1: the arrows move FROM with the cursor; 2: they move TO
  std::string FromChosen;  // "Y" once fixed
  std::string ToChosen;
  std::string TypedMove;  // letter, digit, letter, digit
  int BlinkCount = 0;
  int CursorColour = 0;
  int CaptureDirection = 0;
  int ChainAllowed = 0;
  int CaptureAvailable = 0;  // 1 when the landed piece must capture again
  int LandedRow = 0;
  int LandedCol = 0;
  int ChainRow = 0;  // square the next hop of a capture sequence must start from
  int ChainCol = 0;
};

// What follows a pass of the key loop.
enum class After { NextPass, Restart, Finished };

bool InRange(int value) {
  return value >= 1 && value <= 8;
}

void Print(Machine& m, int row, int column, const std::string& text) {
  m.MoveTextCursor(row, column);
  m.PrintText(text, false);
}

void DrawCursorBox(Entry& e, int colour) {
  const int row = e.game.move.CursorRow;
  const int col = e.game.move.CursorCol;
  e.game.m.DrawBox(30 * col + 50, 29 * row + 15, 30 * col + 79, 29 * row + 44, colour);
}

void ClearChoice(Entry& e) {
  e.FromChosen = "";
  e.ToChosen = "";
  e.SelectPhase = 1;
}

// FROM and TO back to row 8, column 1, with the cursor on FROM.
void HomeSelection(Entry& e) {
  MoveState& mv = e.game.move;
  mv.FromRow = mv.ToRow = 8;
  mv.FromCol = mv.ToCol = 1;
  mv.CursorRow = mv.FromRow;
  mv.CursorCol = mv.FromCol;
}

void PrintSquareName(Entry& e, int row, int col, int letterColumn, int colour) {
  const int player = e.game.flow.CurrentPlayer;
  e.game.m.SetTextColour(colour);
  Print(e.game.m, 14, letterColumn, std::string(1, SquareLetter(col, player)));
  Print(e.game.m, 14, letterColumn + 7, std::string(1, SquareNumber(row, player)));
}

void DrawCursor(Entry& e) {
  MoveState& mv = e.game.move;
  const bool valid = InRange(mv.CursorRow) && InRange(mv.CursorCol) && InRange(mv.FromRow) &&
                     InRange(mv.ToRow) && InRange(mv.FromCol) && InRange(mv.ToCol);
  if (!valid) {
    HomeSelection(e);
    ClearChoice(e);
  }
  const int player = e.game.flow.CurrentPlayer;
  e.CursorColour = player == 1 ? 12 : 14;
  if (ReadSquare(e.game.board.PieceGrid, mv.CursorRow, mv.CursorCol) == MoverMark(player)) {
    e.CursorColour = 10;
  }
  DrawCursorBox(e, e.CursorColour);
  PrintSquareName(e, mv.FromRow, mv.FromCol, 55, e.SelectPhase == 1 ? 15 : 8);
  PrintSquareName(e, mv.ToRow, mv.ToCol, 69, e.SelectPhase == 1 ? 8 : 15);
}

void EraseCursor(Entry& e) {
  DrawCursorBox(e, 0);
}

void ShowTypedMove(Entry& e) {
  Machine& m = e.game.m;
  const std::string& t = e.TypedMove;
  m.SetTextColour(kTypedColour);
  switch (t.size()) {
    case 0:
      Print(m, 21, 47, "   ");
      Print(m, 22, 47, "   ");
      break;
    case 1:
      Print(m, 21, 47, t.substr(0, 1));
      Print(m, 21, 49, " ");
      Print(m, 22, 47, "   ");
      break;
    case 2:
      Print(m, 21, 49, t.substr(1, 1));
      Print(m, 22, 47, "   ");
      break;
    case 3:
      Print(m, 22, 47, t.substr(2, 1));
      Print(m, 22, 49, " ");
      break;
    default:
      Print(m, 22, 49, t.substr(3, 1));
      break;
  }
}

void ResetSelection(Entry& e) {
  HomeSelection(e);
  e.LandedRow = e.LandedCol = 0;
  ClearChoice(e);
}

// The box is dark for 101 passes and lit for 99, counted in passes of the key loop.
void Blink(Entry& e) {
  DrawCursorBox(e, e.BlinkCount > 100 ? e.CursorColour : 0);
  if (++e.BlinkCount == 200) e.BlinkCount = 0;
}

// An arrow moves the cursor, and FROM (phase 1) or TO (phase 2) by the same step; the
// cursor stops at the edges.
void ArrowKey(Entry& e, char scanCode) {
  const KeyTable& keys = e.game.flow.keys;
  MoveState& mv = e.game.move;
  int dRow = 0;
  int dCol = 0;
  if (scanCode == keys.KeyUp && mv.CursorRow > 1) dRow = -1;
  if (scanCode == keys.KeyDown && mv.CursorRow < 8) dRow = 1;
  if (scanCode == keys.KeyLeft && mv.CursorCol > 1) dCol = -1;
  if (scanCode == keys.KeyRight && mv.CursorCol < 8) dCol = 1;
  if (dRow == 0 && dCol == 0) return;
  EraseCursor(e);
  mv.CursorRow += dRow;
  mv.CursorCol += dCol;
  (e.SelectPhase == 1 ? mv.FromRow : mv.ToRow) += dRow;
  (e.SelectPhase == 1 ? mv.FromCol : mv.ToCol) += dCol;
  DrawCursor(e);
}

// A letter or digit typed where TypedMove expects one; anything else is ignored.
void TypeCharacter(Entry& e, const std::string& key) {
  if (key.size() != 1) return;
  const char c = key[0];
  const std::size_t n = e.TypedMove.size();
  const bool letter = c >= 'A' && c <= 'H' && (n == 0 || n == 2);
  if (letter) {
    e.TypedMove += c;
    ShowTypedMove(e);
  }
  const bool digit = c >= '1' && c <= '8' && (n == 1 || n == 3);
  if (digit) {
    e.TypedMove += c;
    ShowTypedMove(e);
  }
}

// Four typed characters fix FROM and TO at once and stand for Enter.
void TakeTypedMove(Entry& e, std::string& key) {
  MoveState& mv = e.game.move;
  const std::string& t = e.TypedMove;
  const int player = e.game.flow.CurrentPlayer;
  e.FromChosen = e.ToChosen = "Y";
  EraseCursor(e);
  const GridSquare from = TypedSquare(t[0], t[1], player);
  const GridSquare to = TypedSquare(t[2], t[3], player);
  mv.FromRow = from.row;
  mv.FromCol = from.column;
  mv.ToRow = to.row;
  mv.ToCol = to.column;
  DrawCursor(e);
  key = std::string(kEnterKey);
}

// The board as the host sees it while a hop is entered: where the squares are, the
// cursor, FROM and TO, and which squares hold the mover's pieces or could be landed on.
BoardHint BoardHintOf(const Entry& e) {
  const MoveState& mv = e.game.move;
  const BoardState& board = e.game.board;
  BoardHint hint{80, 44, 30, 29};
  hint.cursorRow = mv.CursorRow;
  hint.cursorCol = mv.CursorCol;
  hint.fromRow = mv.FromRow;
  hint.fromCol = mv.FromCol;
  hint.toRow = mv.ToRow;
  hint.toCol = mv.ToCol;
  hint.phase = e.SelectPhase;
  const char mover = MoverMark(e.game.flow.CurrentPlayer);
  for (int row = 1; row <= 8; ++row) {
    for (int col = 1; col <= 8; ++col) {
      const char piece = ReadSquare(board.PieceGrid, row, col);
      if (piece == mover) hint.ownPieces |= BoardHint::Bit(row, col);
      if (!HoldsPiece(piece) && ReadSquare(board.SquareColourGrid, row, col) == 'B') {
        hint.openSquares |= BoardHint::Bit(row, col);
      }
    }
  }
  return hint;
}

WaitHint MoveHint(const Entry& e, WaitHint::Wait wait) {
  WaitHint hint;
  hint.wait = wait;
  hint.board = BoardHintOf(e);
  return hint;
}

std::string PlayerName(const Game& game) {
  const int player = game.flow.CurrentPlayer;
  return TrimRight(player >= 1 && player <= 2 ? game.flow.PlayerNames[player] : "");
}

// Space fixes FROM (phase 1) or, after a question whose answer replaces the key, TO.
void SpaceKey(Entry& e, std::string& key) {
  MoveState& mv = e.game.move;
  if (e.SelectPhase == 1) {
    mv.ToRow = mv.FromRow;
    mv.ToCol = mv.FromCol;
    e.SelectPhase = 2;
    e.FromChosen = "Y";
  } else {
    key = AskKey(e.game, PlayerName(e.game) + kSelectQuestion, kPromptColour,
                 MoveHint(e, WaitHint::Wait::MoveConfirm));
    e.SelectPhase = 1;
    e.ToChosen = "Y";
  }
  EraseCursor(e);
  mv.CursorRow = e.SelectPhase == 1 ? mv.FromRow : mv.ToRow;
  mv.CursorCol = e.SelectPhase == 1 ? mv.FromCol : mv.ToCol;
  DrawCursor(e);
}

// The landed piece must capture again: show the position and ask for the next hop.
void ContinueSequence(Entry& e) {
  MoveState& mv = e.game.move;
  DrawBoard(e.game);
  e.game.m.Beep();
  AskKey(e.game, kAnotherCaptureMessage, kPromptColour, MessageHint());
  mv.MoveStatus = "";
  e.CaptureAvailable = e.CaptureDirection = 0;
  mv.FromRow = mv.CursorRow = e.LandedRow;
  mv.FromCol = mv.CursorCol = e.LandedCol;
  e.ChainRow = e.LandedRow;
  e.ChainCol = e.LandedCol;
  e.LandedRow = e.LandedCol = 0;
  ClearChoice(e);
  DrawCursor(e);
}

void CompleteMove(Entry& e) {
  MoveState& mv = e.game.move;
  e.LandedRow = e.LandedCol = 0;
  if (mv.MoveStatus == "OK" && e.RedrawAfterMove == 1) DrawBoard(e.game);
  TurnBoard(e.game.board);
  HomeSelection(e);
}

After SubmitHop(Entry& e) {
  Game& game = e.game;
  MoveState& mv = game.move;
  e.TypedMove = "";
  ShowTypedMove(e);
  EraseCursor(e);
  const std::string chainRefusal = CheckChain(mv, e.ChainRow, e.ChainCol);
  if (!chainRefusal.empty()) {
    AskKey(game, chainRefusal, kPromptColour, MessageHint());
    return After::Restart;
  }
  const HopVerdict verdict = CheckMove(game.board, mv, game.flow.CurrentPlayer);
  if (!verdict.accepted()) {
    AskKey(game, std::string(verdict.message), kPromptColour, MessageHint());
    ResetSelection(e);
    DrawCursor(e);
    return After::NextPass;
  }
  e.CaptureDirection = verdict.CaptureDirection;
  e.ChainAllowed = verdict.ChainAllowed;
  ApplyMove(game.board, mv, e.CaptureDirection);
  e.ChainRow = e.ChainCol = 0;
  e.LandedRow = mv.ToRow;
  e.LandedCol = mv.ToCol;
  e.CaptureAvailable = SequenceContinues(game.board, verdict, mv.ToRow, mv.ToCol) ? 1 : 0;
  if (e.CaptureAvailable == 1) {
    ContinueSequence(e);
    return After::Restart;
  }
  CompleteMove(e);
  return After::Finished;
}

// Enter submits the hop once both squares are fixed; before that it explains how.
After EnterKey(Entry& e) {
  if (e.FromChosen == "Y" && e.ToChosen == "Y") return SubmitHop(e);
  EraseCursor(e);
  AskKey(e.game, kChooseBothMessage, kPromptColour, MessageHint());
  e.game.move.CursorRow = 8;
  e.game.move.CursorCol = 1;
  e.LandedRow = e.LandedCol = 0;
  ClearChoice(e);
  DrawCursor(e);
  return After::NextPass;
}

// A key that is not an extended key goes through the tests in order; a question asked in
// one test replaces the key by its answer for the tests after it.
After OrdinaryKey(Entry& e, std::string key) {
  TypeCharacter(e, key);
  if (key == kEscKey) {
    EraseCursor(e);
    key = AskKey(e.game, kResignQuestion, kPromptColour);
    e.game.move.ResignMark = "";
    if (key == "Y") {
      e.game.move.ResignMark = "R";
      return After::Finished;
    }
    DrawCursor(e);
  }
  if (key == kBackspaceKey && !e.TypedMove.empty()) {
    e.TypedMove.pop_back();
    ShowTypedMove(e);
  }
  if (e.TypedMove.size() == 4) TakeTypedMove(e, key);
  if (key == " ") SpaceKey(e, key);
  if (key == kEnterKey) return EnterKey(e);
  return After::NextPass;
}

After Pass(Entry& e) {
  const std::string key = CapitalKey(e.game.m.ReadKey(MoveHint(e, WaitHint::Wait::MoveEntry)));
  Blink(e);
  if (key.size() == 2) {
    ArrowKey(e, key[1]);
    return After::NextPass;
  }
  return OrdinaryKey(e, key);
}

}  // namespace

void EnterMove(Game& game, const int& RedrawAfterMove) {
  Entry e(game, RedrawAfterMove);
  ShowTypedMove(e);
  e.BlinkCount = 0;
  game.move.FromRow = game.move.ToRow = 8;
  game.move.FromCol = game.move.ToCol = 1;
  e.SelectPhase = 1;
  for (;;) {
    DrawCursor(e);  // the restart point
    After after = After::NextPass;
    while (after == After::NextPass) after = Pass(e);
    if (after == After::Finished) return;
  }
}

}  // namespace keth
