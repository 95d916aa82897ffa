// The dispatch after a game by mail is restored, and the local user's one move: the
// result of a finished game, the move or resignation, and the reply to the opponent.
#include "flow/mail_turn.h"

#include "board/board_drawing.h"
#include "board/move_entry.h"
#include "exchange/message_grammar.h"
#include "exchange/reply.h"
#include "flow/local_game.h"
#include "flow/mail_restore.h"
#include "flow/play_cue.h"
#include "game/game.h"
#include "machine/machine.h"
#include "machine/prompt_box.h"
#include "machine/texts.h"
#include "players/config_file.h"
#include "players/player_panel.h"
#include "rules/board_model.h"
#include "rules/piece_count.h"

namespace keth {

namespace {

[[noreturn]] void EndRun(Game& game) {
  game.m.ClearScreen();
  game.m.CloseAllFiles();
  game.m.EndProgram();
}

void ShowReceivedResult(Game& game) {
  PlayCue(game);
  const int code = CountPieces(game.board);
  const std::string result = ReceivedResultText(code, CountOnBoard(game), SenderSeat(game));
  AskKey(game, "Game Over, " + result + ". Press any key.", 14, MessageHint());
}

void ResetMoveSquares(MoveState& move) {
  move.FromCol = 1;
  move.FromRow = 8;
  move.ToCol = 1;
  move.ToRow = 8;
  move.CursorCol = 1;
  move.CursorRow = 8;
}

// After the move that took the opponent's last piece: the board is held and shown from
// the mover's side again and the game is over. Returns whether that happened.
bool EndIfLastPieceTaken(Game& game) {
  const PieceCounts counts = CountOnBoard(game);
  if (counts.ones != 0 && counts.twos != 0) return false;
  const std::string winner = counts.ones == 0 ? "Player one wins." : "Player two wins.";
  PlayCue(game);
  TurnBoard(game.board);
  DrawBoard(game);
  AskKey(game, "Game over, " + winner, 14, MessageHint());
  game.move.ResignMark = "R";
  game.move.LastMoveText = "";
  return true;
}

}  // namespace

std::string ReceivedResultText(int code, const PieceCounts& counts, int senderSeat) {
  if (counts.ones > 0 && counts.twos > 0) {
    // An "R" is sent only after a resignation or after the last piece was taken, so a
    // board on which both sides keep pieces was resigned by the sender.
    if (senderSeat == 1) return "player one resigned";
    if (senderSeat == 2) return "player two resigned";
    return "the game was resigned";
  }
  if (code == 2) return "player one wins with most pieces";
  if (code == 1) return "player two wins with most pieces";
  if (code == 999) return "players have drawn";
  return "";
}

Step MailDispatch(Game& game) {
  game.m.CopyPage(0, 1);
  const std::string& status = game.mail.MessageStatus;
  if (status == "P") return {MailTurn};
  if (status == "R") ShowReceivedResult(game);
  EndRun(game);
}

Step MailTurn(Game& game) {
  ReadLocalUserName(game);
  AskKey(game, TrimRight(game.config.LocalUserName) + " Please make your move.", 14,
         TurnQuestionHint());
  MarkActivePlayer(game);
  game.move.CursorCol = 1;
  game.move.CursorRow = 8;
  const int redrawAfterMove = 1;
  EnterMove(game, redrawAfterMove);
  const bool lastPieceTaken = EndIfLastPieceTaken(game);
  ResetMoveSquares(game.move);
  if (game.move.ResignMark != "R") {
    AskKey(game, "Succesful move made, press any key.", 14, MessageHint());
    ComposeReply(game, game.mail.MessageStatus, "NEXT PERSON", 0);
  } else {
    if (!lastPieceTaken) AskKey(game, "Game Over!  Resigned.  Press any key.", 14, MessageHint());
    std::string status = "R";
    ComposeReply(game, status, "RESULT", 1);
  }
  EndRun(game);
}

}  // namespace keth
