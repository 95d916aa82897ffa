// The player list dialog that chooses, adds, renames and deletes players, and the framed
// list box and the paging of ten rows that it shares with the BBS list.
#pragma once

#include <string>

#include "machine/wait_hint.h"

namespace keth {

struct Game;
struct KeyTable;

std::string SelectPlayer(Game& game, const std::string& prompt, int playerNumber);
void DrawListFrame(Game& game, int top, int left, int bottom, int right, int colour,
                   const std::string& title, const std::string& subtitle, int titleRow,
                   int titleColumn, int subtitleRow, int subtitleColumn);

// The page (offset 0, 10 .. 90) and highlighted row (1..10) of a list dialog; the
// highlighted entry is offset + row.
struct ListPaging {
  int offset = 0;
  int row = 1;
  int entry() const { return offset + row; }
};

// Page Up, Page Down, Cursor Up and Cursor Down on a list of `count` filled entries.
// Returns true when the page is to be drawn again.
bool PageListKey(ListPaging& paging, const std::string& key, int count, const KeyTable& keys);

// The note for the host while a list of `count` entries waits for a key: its rows from
// text row `firstTextRow` on, across text columns firstTextColumn..lastTextColumn.
WaitHint ListWaitHint(const ListPaging& paging, int count, int firstTextRow, int firstTextColumn,
                      int lastTextColumn);

}  // namespace keth
