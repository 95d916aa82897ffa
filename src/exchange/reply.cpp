// Composing the reply by mail: the note offered to the opponent in the speech bubble,
// the whole game written as message text, and the outbound record for the companion.
#include "exchange/reply.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "exchange/exchange_records.h"
#include "exchange/message_grammar.h"
#include "game/game.h"
#include "machine/line_editor.h"
#include "machine/machine.h"
#include "machine/pictures.h"
#include "machine/prompt_box.h"
#include "machine/texts.h"

namespace keth {

namespace {

// Composes the player's answer: it picks the recipient, offers a note in the speech bubble,
// gathers the game into MessageParts and writes the joined text to the outbound record.
// ComposeReply drives these steps, and their order matters, because the player flags decide
// whether a note is offered and the status decides whether the move counter advances before the
// parts are copied. The game's date and identifier are made here when the mail state has neither.
constexpr const char* kOfferNote = "Would you like to send a message to              ";
constexpr const char* kHappyQuestion = "Are you happy with this message (y/n)";

struct Recipient {
  std::string name;  // 25 characters; blanks when there is none
  std::string flag;  // " " when there is none
};

// Only lengthens: a text already wider than the width comes back uncut.
std::string Padded(const std::string& text, std::size_t width) {
  std::string padded = text;
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

// The first player other than the local user whose name is not empty.
Recipient FirstRecipient(const Game& game) {
  const std::string localUser = TrimRight(game.config.LocalUserName);
  for (int r = 1; r <= 2; ++r) {
    const std::string name = TrimRight(game.flow.PlayerNames[r]);
    if (!name.empty() && name != localUser) return {Padded(name, 25), game.flow.PlayerFlags[r]};
  }
  // The blank name and flag make OfferNote return without asking anything.
  return {std::string(25, ' '), " "};
}

// The player whose name is the local user's; the later seat wins, 0 for neither.
int LocalSeat(const Game& game) {
  const std::string localUser = TrimRight(game.config.LocalUserName);
  int seat = 0;
  for (int p = 1; p <= 2; ++p) {
    if (TrimRight(game.flow.PlayerNames[p]) == localUser) seat = p;
  }
  return seat;
}

// Asks until the answer is "Y" or "N".
std::string AskYesNo(Game& game, const std::string& question) {
  for (;;) {
    // Any other key simply puts the question again.
    const std::string key = AskKey(game, question, 14);
    if (key == "Y" || key == "N") return key;
  }
}

void EditNoteLines(Game& game, std::array<std::string, 6>& noteLines) {
  Machine& m = game.m;
  for (int k = 1; k <= 6; ++k) {
    // The typed text is picked up from EditBuffer after the call, so it has to be copied before
    // the next line is edited. Line k sits on row 16 + k, giving rows 17 to 22.
    EditField(game, 16 + k, 10, kNoteLineWidth, noteLines[k - 1], 1);
    noteLines[k - 1] = game.edit.EditBuffer;
    m.SetTextColour(13);
    m.MoveTextCursor(16 + k, 10);
    m.PrintText(noteLines[k - 1]);
  }
}

void ClearNoteArea(Machine& m) {
  m.MoveTextCursor(13, 8);
  // 28 blanks cover "To " and the name padded to 25 characters.
  m.PrintText(std::string(28, ' '));
  for (int row = 17; row <= 22; ++row) {
    m.MoveTextCursor(row, 10);
    m.PrintText(std::string(kNoteLineWidth, ' '));
  }
}

// The note of up to six lines, typed in the bubble when the opponent can receive one.
void OfferNote(Game& game, const Recipient& recipient, std::array<std::string, 6>& noteLines) {
  // The flag has to be exactly "Y"; without that the note lines stay blank and are still sent as
  // blanks.
  if (TrimRight(recipient.name).empty() || recipient.flag != "Y") return;
  const std::string name = TrimRight(recipient.name);
  if (AskYesNo(game, kOfferNote + name + " (Y/N)") == "N") return;
  Machine& m = game.m;
  m.SetTextColour(10);
  m.MoveTextCursor(13, 8);
  m.PrintText("To " + recipient.name);
  // Answering "N" goes through all six lines again, passing in the texts left by the round before.
  do {
    EditNoteLines(game, noteLines);
  } while (AskYesNo(game, kHappyQuestion) == "N");
  ClearNoteArea(m);
}

MessageParts ReplyParts(Game& game, const std::string& status, const Recipient& recipient,
                        const std::array<std::string, 6>& noteLines) {
  const FlowState& flow = game.flow;
  const MailState& mail = game.mail;
  MessageParts parts;
  parts.header1 = flow.MessageLines[1];
  parts.header2 = flow.MessageLines[2];
  // Only a game with neither date nor identifier gets new ones; otherwise both are passed on
  // unchanged, so they stay the same throughout the game.
  if (mail.GameDate.empty() && mail.GameId.empty()) {
    parts.gameDate = GameDateOf(game.m.DateText());
    parts.gameId = MakeUniqueName(game);
  } else {
    parts.gameDate = mail.GameDate;
    parts.gameId = mail.GameId;
  }
  parts.moveCounter = flow.MessageLines[5];
  parts.status = status;
  parts.namedPlayerCount = mail.NamedPlayerCount;
  // The clamp keeps the index inside the three-element name array.
  parts.sender = TrimRight(flow.PlayerNames[std::clamp(flow.CurrentPlayer, 0, 2)]);
  parts.firstRecipient = TrimRight(recipient.name);
  parts.noteLines = noteLines;
  parts.names = flow.PlayerNames;
  parts.flags = flow.PlayerFlags;
  parts.pieces = game.board.PieceGrid;
  parts.kings = game.board.KingGrid;
  parts.lastMove = game.move.LastMoveText;
  return parts;
}

}  // namespace

void ComposeReply(Game& game, std::string& status, const std::string& /*kind*/, int final) {
  Machine& m = game.m;
  FlowState& flow = game.flow;
  m.CopyPage(1, 0);
  // This has to come before FirstRecipient, which copies the flag that OfferNote later tests.
  if (game.mail.NamedPlayerCount == 2) flow.PlayerFlags[1] = flow.PlayerFlags[2] = "Y";
  const Recipient recipient = FirstRecipient(game);
  std::array<std::string, 6> noteLines;
  noteLines.fill(std::string(kNoteLineWidth, ' '));
  m.CopyPage(0, 1);
  ShowBubble(game);
  DrawBubbleTail(game, LocalSeat(game));
  OfferNote(game, recipient, noteLines);
  // Set before the counter is considered, so a final reply leaves the move counter as it is. The
  // caller sees the changed status too.
  if (final == 1) status = "R";
  // With two named players, player 1 addresses 2 and player 2 addresses 1; with one named player
  // it is always 1 when the current player is 1.
  const int addressee =
      game.mail.NamedPlayerCount > flow.CurrentPlayer ? flow.CurrentPlayer + 1 : 1;
  // Advances the line in the game itself, and must run before ReplyParts copies it into the
  // message.
  if (status == "P") flow.MessageLines[5] = NextMoveCounter(flow.MessageLines[5]);
  const std::string text = BuildMessageText(ReplyParts(game, status, recipient, noteLines));
  WriteOutRecord(game, text, flow.PlayerNames[std::clamp(addressee, 1, 2)], status);
}

std::string MakeUniqueName(Game& game) {
  return UniqueNameOf(game.m.TimeText(), game.m.RandomFraction());
}

std::string GameDateOf(const std::string& dateText) {
  // Padding keeps the cuts below in range for a short date. "12-31-1999" gives "31-12-99".
  const std::string date = Padded(dateText, 10);
  return date.substr(3, 2) + "-" + date.substr(0, 2) + "-" + date.substr(8, 2);
}

std::string UniqueNameOf(const std::string& timeText, double fraction) {
  // The fraction is below 1, so the number is at most 199999. With an eight-character time and the
  // dot, the name has at most 15 characters, the width BuildMessageText allows an identifier.
  const long number = static_cast<long>(std::floor(fraction * 200000));
  std::string name = timeText + "." + std::to_string(number);
  // A ":" separates message lines, so one left in the identifier would split it and shift every
  // line after it.
  std::replace(name.begin(), name.end(), ':', '.');
  return name;
}

}  // namespace keth
