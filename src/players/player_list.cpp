// The player list dialog: ten players a page, a highlight, and the commands that add,
// rename and delete players in the configuration file; also the framed list box.
#include "players/player_list.h"

#include "game/game.h"
#include "machine/key_codes.h"
#include "machine/line_editor.h"
#include "machine/machine.h"
#include "machine/texts.h"
#include "players/config_file.h"

namespace keth {

namespace {

constexpr int kRowsPerPage = 10;
constexpr int kLastPageOffset = 90;
const std::string kBlankName(25, ' ');

// The open dialog: the list as last loaded, the page and the highlight.
struct PlayerDialog {
  Game& game;
  PlayerListT list;
  ListPaging paging;
  const PlayerEntry& Highlighted() const { return list.entries[paging.entry()]; }
};

std::string ThreePlaces(int number) {
  std::string text = std::to_string(number);
  return text.size() < 3 ? std::string(3 - text.size(), ' ') + text : text;
}

void PrintAt(Machine& m, int row, int column, int colour, const std::string& text) {
  m.SetTextColour(colour);
  m.MoveTextCursor(row, column);
  m.PrintText(text);
}

void DrawPlayerPage(PlayerDialog& d) {
  Machine& m = d.game.m;
  for (int r = 1; r <= kRowsPerPage; ++r) {
    PrintAt(m, r + 7, 24, 15, ThreePlaces(d.paging.offset + r));
    const int colour = r == d.paging.row ? 14 : 9;
    PrintAt(m, r + 7, 28, colour, d.list.entries[d.paging.offset + r].name);
  }
}

void OpenPlayerDialog(PlayerDialog& d, const std::string& prompt) {
  Machine& m = d.game.m;
  m.CopyPage(1, 0);
  DrawListFrame(d.game, 40, 125, 330, 500, 15, "Select A Player For New Game",
                "Select Item From List (PG-Up/Down)", 5, 26, 23, 23);
  PrintAt(m, 7, 28, 7, "< Player Name           >");
  PrintAt(m, 22, 20, 13, prompt);
  PrintAt(m, 19, 24, 15, "(A)");
  PrintAt(m, 20, 24, 15, "(E)");
  PrintAt(m, 21, 24, 15, "(D)");
  PrintAt(m, 19, 28, 14, "Add New Valid Player");
  PrintAt(m, 20, 28, 14, "Edit Existing Player");
  PrintAt(m, 21, 28, 14, "Delete Existing Player");
  DrawPlayerPage(d);
}

// The name edited in brackets on a page row; true when it is to be written.
bool EditNameOnRow(PlayerDialog& d, int row, const std::string& initial) {
  Machine& m = d.game.m;
  PrintAt(m, row + 7, 27, 15, "(                         )");
  EditField(d.game, row + 7, 28, 25, initial, 0);
  const EditState& edit = d.game.edit;
  m.MoveTextCursor(row + 7, 27);
  m.PrintText(" " + edit.EditBuffer + " ");
  return edit.EditBuffer != kBlankName && edit.EditExitStatus != "EXIT";
}

void Reload(PlayerDialog& d) {
  d.list = LoadPlayerList(d.game);
  DrawPlayerPage(d);
}

void DeleteHighlighted(PlayerDialog& d) {
  DeletePlayerRecord(d.game, d.Highlighted().record);
  d.list = LoadPlayerList(d.game);
  ListPaging& p = d.paging;
  if (p.row > 1) {
    if (p.entry() > d.list.count) p.row = d.list.count - p.offset;
    if (d.list.count == 0) p.row = 1;
  }
  DrawPlayerPage(d);
}

void RenameHighlighted(PlayerDialog& d) {
  if (EditNameOnRow(d, d.paging.row, d.Highlighted().name)) {
    RenamePlayerRecord(d.game, d.Highlighted().record, d.game.edit.EditBuffer);
  }
  Reload(d);
}

// The row of the first blank entry from the current page on, turning pages as needed.
int FindBlankRow(PlayerDialog& d) {
  ListPaging& p = d.paging;
  if (d.list.count == 0) {
    p.offset = 0;
    return 1;
  }
  if (d.list.count <= p.offset) p.offset = 0;
  for (;;) {
    for (int r = 1; r <= kRowsPerPage; ++r) {
      if (d.list.entries[p.offset + r].name == kBlankName) return r;
    }
    if (p.offset >= kLastPageOffset) return kRowsPerPage;  // unreachable below 100 players
    p.offset += kRowsPerPage;
    DrawPlayerPage(d);
  }
}

// Adding does not move the highlight, except where the page turned to find a blank row
// and left the highlight on a blank one: Enter there would end the set-up with no player
// chosen. The highlight then goes to the new player (the last entry, as a new record is
// appended), or, when none was added, the page and highlight are put back as they were.
void KeepHighlightOnAPlayer(PlayerDialog& d, const ListPaging& before, bool added) {
  if (d.Highlighted().name != kBlankName) return;
  if (!added || d.list.count == 0) {
    d.paging = before;
    return;
  }
  d.paging.offset = (d.list.count - 1) / kRowsPerPage * kRowsPerPage;
  d.paging.row = d.list.count - d.paging.offset;
}

void AddPlayer(PlayerDialog& d) {
  const ListPaging before = d.paging;
  const int row = FindBlankRow(d);
  DrawPlayerPage(d);
  const bool added = EditNameOnRow(d, row, kBlankName);
  if (added) AddPlayerRecord(d.game, d.game.edit.EditBuffer);
  d.list = LoadPlayerList(d.game);
  KeepHighlightOnAPlayer(d, before, added);
  DrawPlayerPage(d);
}

std::string WaitForKey(Machine& m, const WaitHint& hint) {
  for (;;) {
    std::string key = m.ReadKey(hint);
    if (!key.empty()) return CapitalKey(key);
  }
}

// Handles one key; true when the dialog closes with `result`.
bool HandlePlayerKey(PlayerDialog& d, const std::string& key, std::string& result) {
  if (key.size() == 2 && key[0] == '\0') {
    if (PageListKey(d.paging, key, d.list.count, d.game.flow.keys)) DrawPlayerPage(d);
    return false;
  }
  if (key == kEnterKey || key == kEscKey) {
    result = key == kEnterKey ? d.Highlighted().name : std::string();
    return true;
  }
  const bool named = d.Highlighted().name != kBlankName;
  if (key == "D" && named && d.paging.entry() <= d.list.count) DeleteHighlighted(d);
  if (key == "E" && named) RenameHighlighted(d);
  if (key == "A" && d.list.count < d.list.capacity()) AddPlayer(d);
  return false;
}

}  // namespace

bool PageListKey(ListPaging& paging, const std::string& key, int count, const KeyTable& keys) {
  if (key.size() != 2 || key[0] != '\0') return false;
  const char code = key[1];
  if (code == keys.KeyPageUp || code == keys.KeyPageDown) {
    const bool up = code == keys.KeyPageUp;
    if (up ? paging.offset > 0 : paging.offset < kLastPageOffset) {
      paging.offset += up ? -kRowsPerPage : kRowsPerPage;
      paging.row = 1;
    }
    return true;
  }
  if (code == keys.KeyUp && paging.row > 1) {
    --paging.row;
    return true;
  }
  if (code == keys.KeyDown && paging.row < kRowsPerPage && paging.entry() < count) {
    ++paging.row;
    return true;
  }
  return false;
}

WaitHint ListWaitHint(const ListPaging& paging, int count, int firstTextRow, int firstTextColumn,
                      int lastTextColumn) {
  WaitHint hint;
  hint.wait = WaitHint::Wait::List;
  ListHint& list = hint.list;
  list.firstTextRow = firstTextRow;
  list.firstTextColumn = firstTextColumn;
  list.lastTextColumn = lastTextColumn;
  list.highlighted = paging.row;
  const int filled = count - paging.offset;
  list.filledRows = filled < 0 ? 0 : filled > kRowsPerPage ? kRowsPerPage : filled;
  list.earlierPage = paging.offset > 0;
  list.laterPage = paging.offset < kLastPageOffset && paging.offset + kRowsPerPage < count;
  return hint;
}

std::string SelectPlayer(Game& game, const std::string& prompt, int /*playerNumber*/) {
  PlayerDialog d{game, LoadPlayerList(game), {}};
  OpenPlayerDialog(d, prompt);
  std::string result;
  while (!HandlePlayerKey(d, WaitForKey(game.m, ListWaitHint(d.paging, d.list.count, 8, 24, 52)),
                          result)) {
  }
  game.m.CopyPage(1, 0);
  game.flow.PlayerFlags[1] = game.flow.PlayerFlags[2] = "Y";
  return result;
}

void DrawListFrame(Game& game, int top, int left, int bottom, int right, int colour,
                   const std::string& title, const std::string& subtitle, int titleRow,
                   int titleColumn, int subtitleRow, int subtitleColumn) {
  Machine& m = game.m;
  m.FillBox(left, top, right, bottom, 0);
  m.DrawBox(left, top, right, bottom, colour);
  m.DrawBox(left - 1, top - 1, right + 1, bottom + 1, 0);
  m.SetTextColour(15, 0);
  if (titleRow != 0) {
    m.MoveTextCursor(titleRow, titleColumn);
    m.PrintText(title);
  }
  if (subtitleRow != 0) {
    m.MoveTextCursor(subtitleRow, subtitleColumn);
    m.PrintText(subtitle);
  }
}

}  // namespace keth
