// The first step of a run by mail: a game in progress cut into lines, or a new game set up
// through the player and BBS lists with the packet name written into the inbound record.
#include "flow/new_mail_game.h"

#include "exchange/exchange_records.h"
#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "game/game.h"
#include "machine/key_codes.h"
#include "machine/machine.h"
#include "machine/texts.h"
#include "players/config_file.h"
#include "players/player_list.h"
#include "rules/board_model.h"

namespace keth {

namespace {

constexpr int kBbsLineWidth = 62;

void PrintAt(Machine& m, int row, int column, int colour, const std::string& text) {
  m.SetTextColour(colour);
  m.MoveTextCursor(row, column);
  m.PrintText(text);
}

std::string ThreePlaces(int number) {
  std::string text = std::to_string(number);
  return text.size() < 3 ? std::string(3 - text.size(), ' ') + text : text;
}

std::string WaitForKey(Machine& m, const WaitHint& hint) {
  for (;;) {
    std::string key = m.ReadKey(hint);
    if (!key.empty()) return CapitalKey(key);
  }
}

void ShowDuplicateWarning(Game& game) {
  Machine& m = game.m;
  m.FillBox(70, 70, 337, 170, 0);
  m.DrawBox(70, 70, 337, 170, 15);
  PrintAt(m, 7, 11, 12, "         W A R N I N G         ");
  PrintAt(m, 9, 11, 14, "    Player Has Been Entered!   ");
  PrintAt(m, 11, 11, 14, "   Press <Enter> To Try Again  ");
  while (m.ReadKey(MessageHint('\r')) != kEnterKey) {
  }
}

// True when the name of player n is also another player's.
bool NameTaken(const Game& game, int n) {
  const std::string name = TrimRight(game.flow.PlayerNames[n]);
  for (int other = 1; other <= 2; ++other) {
    const std::string otherName = TrimRight(game.flow.PlayerNames[other]);
    if (other != n && !otherName.empty() && otherName == name) return true;
  }
  return false;
}

void ChooseOpponent(Game& game, int n) {
  for (;;) {
    const std::string prompt = "          Enter Player " + std::to_string(n) + "'s Name";
    const std::string name = TrimRight(SelectPlayer(game, prompt, n));
    if (name.empty()) game.m.EndProgram();
    game.flow.PlayerNames[n] = name;
    if (!NameTaken(game, n)) return;
    ShowDuplicateWarning(game);
    game.m.CopyPage(1, 0);
  }
}

// The packet file name of a BBS display line: its name and the format's extension.
std::string PacketNameOf(const std::string& line) {
  const std::string format = line.substr(9, 10);
  std::string name = TrimRight(line.substr(0, 8));
  if (format == "QWK       ") name += ".QWK";
  if (format == "BLUEWAVE  ") name += ".NEW";
  return name;
}

void SetUpNewGame(Game& game) {
  Machine& m = game.m;
  FlowState& flow = game.flow;
  m.CopyPage(0, 1);
  game.board = BoardState{};
  flow.PlayerNames = {};
  flow.PlayerFlags = {};
  InitBoard(game.board);
  ReadLocalUserName(game);
  flow.PlayerNames[1] = TrimRight(game.config.LocalUserName);
  flow.PlayerFlags[1] = "Y";
  ChooseOpponent(game, 2);
  std::string bbs = SelectBbs(game);
  if (TrimRight(bbs).empty()) m.EndProgram();
  // The columns are taken from the whole display line: with its trailing blanks removed
  // a line whose later columns are blank would lose the format and the C column.
  bbs.resize(kBbsLineWidth, ' ');
  UpdateInRecord(game, PacketNameOf(bbs), bbs.substr(20, 3));
  m.CopyPage(1, 0);
  // Lines of an earlier message of this run must not leak into the new game's first reply.
  flow.MessageLines.assign(kMessageLineLimit + 1, std::string());
  flow.MessageLines[1] = TrimRight(FieldText(game.mail.InRecord, kInMessageText));
  flow.MessageLines[2] = TrimRight(FieldText(game.mail.InRecord, kSenderName));
}

struct BbsDialog {
  Game& game;
  BbsListT list;
  ListPaging paging;
};

void DrawBbsPage(BbsDialog& d) {
  Machine& m = d.game.m;
  for (int r = 1; r <= 10; ++r) {
    const BbsEntry& entry = d.list.entries[d.paging.offset + r];
    PrintAt(m, r + 6, 7, 15, ThreePlaces(d.paging.offset + r));
    const int colour = r == d.paging.row ? 14 : entry.kind == 'E' ? 13 : 5;
    PrintAt(m, r + 6, 11, colour, entry.line);
  }
}

}  // namespace

void StartMailGame(Game& game) {
  ReadInRecord(game);
  const std::string& record = game.mail.InRecord;
  if (TrimRight(FieldText(record, kMessageKind)) != "NEW GAME") {
    SplitMessageText(game, FieldText(record, kInMessageText));
    return;
  }
  SetUpNewGame(game);
}

std::string SelectBbs(Game& game) {
  BbsDialog d{game, LoadBbsList(game), {}};
  Machine& m = game.m;
  m.CopyPage(1, 0);
  DrawListFrame(game, 30, 45, 260, 585, 15, "Select Local or National(Inter) BBS names",
                "Select item from list", 4, 20, 18, 30);
  PrintAt(m, 6, 11, 7, "<Name  > <Format  > <C> <Packer> <UnPack> <Description       >");
  DrawBbsPage(d);
  std::string result;
  for (;;) {
    const std::string key = WaitForKey(m, ListWaitHint(d.paging, d.list.count, 7, 7, 72));
    if (PageListKey(d.paging, key, d.list.count, game.flow.keys)) DrawBbsPage(d);
    if (key == kEnterKey) result = d.list.entries[d.paging.entry()].line;
    if (key == kEnterKey || key == kEscKey) break;
  }
  m.CopyPage(1, 0);
  return result;
}

}  // namespace keth
