// Restoring a game by mail from the incoming message: the players and which of them sits
// here, the message shown in the speech bubble, the board and the opponent's last move.
#include "flow/mail_restore.h"

#include <optional>

#include "board/board_drawing.h"
#include "exchange/exchange_records.h"
#include "exchange/message_grammar.h"
#include "flow/mail_turn.h"
#include "flow/new_mail_game.h"
#include "flow/startup.h"
#include "game/game.h"
#include "machine/key_codes.h"
#include "machine/machine.h"
#include "machine/pictures.h"
#include "machine/prompt_box.h"
#include "machine/texts.h"
#include "players/config_file.h"
#include "players/player_panel.h"
#include "rules/board_model.h"

namespace keth {

namespace {

constexpr const char* kNotEntered =
    "Warning, current player not entered,            Try again (Y/N)";

bool IsNewGame(const Game& game) {
  return TrimRight(FieldText(game.mail.InRecord, kMessageKind)) == "NEW GAME";
}

MessageView IncomingMessage(const Game& game) {
  return MessageView(game.flow.MessageLines, game.flow.MessageLineCount);
}

// The Esc and "N" ways out: the companion is told the game was cancelled.
[[noreturn]] void CancelAndEnd(Game& game) {
  WriteCancelRecord(game);
  game.m.CloseAllFiles();
  game.m.EndProgram();
}

void FindPlayers(Game& game) {
  const MessageView view = IncomingMessage(game);
  ReadPlayerSection(view, MapSections(view), game.flow.PlayerNames, game.flow.PlayerFlags);
}

void IdentifyLocalUser(Game& game) {
  ReadLocalUserName(game);
  FlowState& flow = game.flow;
  if (const int seat = SeatNamed(flow.PlayerNames, game.config.LocalUserName)) {
    flow.CurrentPlayer = seat;
  }
  game.mail.NamedPlayerCount = 0;
  for (int i = 1; i <= 2; ++i) {
    if (!TrimRight(flow.PlayerNames[i]).empty()) game.mail.NamedPlayerCount = i;
  }
}

void ShowStatusTitle(Game& game) {
  Machine& m = game.m;
  const std::string& status = game.mail.MessageStatus;
  m.SetTextColour(10);
  m.MoveTextCursor(12, 8);
  if (status == "P") m.PrintText("P R O M P T");
  if (status == "R") m.PrintText("R E S U L T");
  if (status == "M") m.PrintText("  M O V E");
}

void ShowPreviousMoves(Game& game) {
  Machine& m = game.m;
  m.SetTextColour(10);
  m.MoveTextCursor(12, 24);
  m.PrintText("Previous moves ", false);
  m.SetTextColour(15);
  m.PrintText(game.flow.MessageLines[5]);
}

void ShowNotes(Game& game) {
  ReadLocalUserName(game);
  const MessageView view = IncomingMessage(game);
  Machine& m = game.m;
  for (const NoteScreenLine& line :
       NoteDisplayLines(view, MapSections(view), game.config.LocalUserName)) {
    m.SetTextColour(13);
    m.MoveTextCursor(line.row, kNoteColumn);
    m.PrintText(line.text, line.row < kLastTextRow);
  }
}

// Waits for Enter (returns true) or Esc (false); every other key is dropped.
bool WaitForEnterOrEsc(Machine& m) {
  for (;;) {
    const std::string key = m.ReadKey(MessageHint('\r'));
    if (key == kEnterKey) return true;
    if (key == kEscKey) return false;
  }
}

void ShowIncomingMessage(Game& game) {
  Machine& m = game.m;
  m.CopyPage(0, 1);
  ShowBubble(game);
  DrawBubbleTail(game, SenderSeat(game));
  ShowStatusTitle(game);
  ShowPreviousMoves(game);
  ShowNotes(game);
  m.SetTextColour(14);
  m.MoveTextCursor(14, 8);
  m.PrintText("Press <ENTER> to continue.");
  const bool enter = WaitForEnterOrEsc(m);
  m.CopyPage(1, 0);
  if (!enter) CancelAndEnd(game);
  m.CopyPage(1, 0);
}

// A message with status "P" holds the board from the addressee's side. One with status
// "R" holds it from the sender's side (unchanged after a resignation, turned back after
// the last piece was taken), so it is turned round here: the receiver sees its own men at
// the bottom, and the last hop, recorded on the sender's grid like any other, is marked by
// the same mapping (9 - r, 9 - c) on the right squares.
void RestoreBoard(Game& game) {
  FlowState& flow = game.flow;
  const SectionMap map = MapSections(IncomingMessage(game));
  ReadGridSection(flow.MessageLines, flow.MessageLineCount, map, "GAME=", game.board.PieceGrid);
  ReadGridSection(flow.MessageLines, flow.MessageLineCount, map, "KINGS=", game.board.KingGrid);
  if (game.mail.MessageStatus == "R") TurnBoard(game.board);
}

void ShowLastMove(Game& game) {
  const MessageView view = IncomingMessage(game);
  for (const auto& [row, column] : LastMoveSquares(view, MapSections(view))) {
    MarkSquare(game, row, column);
  }
}

// Steps 2 to 5: the facts of the message that the turn and the reply need.
void ReadMessageFacts(Game& game, bool newGame) {
  MailState& mail = game.mail;
  mail.GameDate.clear();
  mail.GameId.clear();
  if (newGame) {
    mail.MessageStatus.assign(1, 'P');  // (GCC 12 warns falsely on = "P" here)
    return;
  }
  mail.GameDate = game.flow.MessageLines[3];
  mail.GameId = game.flow.MessageLines[4];
  const MessageView view = IncomingMessage(game);
  if (const std::optional<std::string> status = FindMessageStatus(view, MapSections(view))) {
    mail.MessageStatus = *status;
  }
  FindPlayers(game);
}

// The local user is not one of the players: try again (true) or cancel the game.
bool AskTryAgain(Game& game) {
  for (;;) {
    const std::string key = AskKey(game, kNotEntered, 14);
    if (key == "Y") return true;
    if (key == "N") CancelAndEnd(game);
  }
}

}  // namespace

Step RestoreMailGame(Game& game) {
  StartMailGame(game);
  const bool newGame = IsNewGame(game);
  ReadMessageFacts(game, newGame);
  DrawPortraits(game);
  game.m.CopyPage(0, 1);
  IdentifyLocalUser(game);
  if (game.flow.CurrentPlayer == 0 && AskTryAgain(game)) return {RestoreMailGame};
  if (!newGame) {
    ShowIncomingMessage(game);
    RestoreBoard(game);
  }
  DrawBoard(game);
  if (!newGame) ShowLastMove(game);
  return {MailDispatch};
}

int SenderSeat(const Game& game) {
  return SeatNamed(game.flow.PlayerNames, FieldText(game.mail.InRecord, kSenderName));
}

}  // namespace keth
