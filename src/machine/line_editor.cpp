// Editing one fixed-width line of text on the text grid: cursor keys, insert and
// overwrite, delete and backspace, a fixed set of typable characters, Enter or Esc.
#include "machine/line_editor.h"

#include <algorithm>
#include <string_view>

#include "game/game.h"
#include "machine/key_codes.h"
#include "machine/machine.h"
#include "machine/texts.h"

namespace keth {

namespace {

constexpr int kFieldColour = 11;
constexpr int kOverwriteColour = 14;
constexpr int kInsertColour = 12;
constexpr int kBlankCursorColour = 14;
constexpr char kFullBlock = static_cast<char>(219);

// The marks that may be typed besides letters, digits and the blank.
constexpr std::string_view kTypableMarks = "!#~$%^&*()-=_+[]{};'@,./<>?|\\/";

struct Field {
  Game& game;
  int row;
  int column;
  int width;
  int caseMode;
  std::string buffer;
  int p = 1;  // cursor cell, 1..width
  bool insertMode = false;
  int cursorColour = kOverwriteColour;
};

void RedrawField(Field& f) {
  Machine& m = f.game.m;
  m.SetTextColour(kFieldColour, 0);
  m.MoveTextCursor(f.row, f.column);
  m.PrintText(f.buffer);
}

void ShowFieldCursor(Field& f) {
  Machine& m = f.game.m;
  const char under = f.buffer[f.p - 1];
  if (under != ' ') {
    m.SetTextColour(f.cursorColour, 0);
    m.MoveTextCursor(f.row, f.column + f.p - 1);
    m.PrintText(std::string(1, under));
  } else {
    m.SetTextColour(kBlankCursorColour, 0);
    m.MoveTextCursor(f.row, f.column + f.p - 1);
    m.PrintText(std::string(1, kFullBlock));
  }
}

void Refresh(Field& f) {
  RedrawField(f);
  ShowFieldCursor(f);
}

bool IsTypable(char c, int caseMode) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  if (c == ' ') return true;
  if (caseMode == 1 && c >= 'a' && c <= 'z') return true;
  return kTypableMarks.find(c) != std::string_view::npos;
}

// The buffer without the cell at `cell` (1-based), a blank entering the last cell.
void RemoveCell(std::string& buffer, int cell) {
  buffer.erase(static_cast<std::size_t>(cell - 1), 1);
  buffer.push_back(' ');
}

void HandleSpecialKey(Field& f, char scanCode) {
  const KeyTable& keys = f.game.flow.keys;
  if (scanCode == keys.KeyHome) {
    RedrawField(f);
    f.p = 1;
    ShowFieldCursor(f);
  } else if (scanCode == keys.KeyEnd) {
    const std::size_t used = f.buffer.find_last_not_of(' ');
    RedrawField(f);
    if (used != std::string::npos) f.p = std::min(static_cast<int>(used) + 2, f.width);
    ShowFieldCursor(f);
  } else if (scanCode == keys.KeyLeft && f.p > 1) {
    RedrawField(f);
    --f.p;
    ShowFieldCursor(f);
  } else if (scanCode == keys.KeyRight && f.p < f.width) {
    RedrawField(f);
    ++f.p;
    ShowFieldCursor(f);
  } else if (scanCode == keys.KeyDelete) {
    RemoveCell(f.buffer, f.p);
    Refresh(f);
  } else if (scanCode == keys.KeyInsert) {
    RedrawField(f);
    f.insertMode = !f.insertMode;
    f.cursorColour = f.insertMode ? kInsertColour : kOverwriteColour;
    ShowFieldCursor(f);
  }
}

void PutCharacter(Field& f, char c) {
  if (f.insertMode && f.p < f.width) {
    f.buffer.insert(static_cast<std::size_t>(f.p - 1), 1, c);
    f.buffer.pop_back();
    RedrawField(f);
    ++f.p;
    ShowFieldCursor(f);
    return;
  }
  f.buffer[f.p - 1] = c;
  if (f.p < f.width) {
    RedrawField(f);
    ++f.p;
  }
  ShowFieldCursor(f);
}

// Handles a one-character key; true when it ends the edit.
bool HandleCharacterKey(Field& f, char c) {
  if (IsTypable(c, f.caseMode)) PutCharacter(f, c);
  if (c == kBackspace && f.p > 1) {
    RemoveCell(f.buffer, f.p - 1);
    --f.p;
    Refresh(f);
  }
  if (c == kEsc) {
    f.game.edit.EditExitStatus = "EXIT";
    return true;
  }
  if (c == kEnter) {
    f.game.edit.EditExitStatus = "";
    return true;
  }
  return false;
}

std::string ReadFieldKey(Field& f) {
  std::string key;
  while (key.empty()) {
    key = f.game.m.ReadKey();
    if (f.caseMode != 1) key = CapitalKey(key);
  }
  return key;
}

// The initial contents: blanks for "", otherwise the text fitted to the field's width, so
// a caller's text of the wrong length can never move the cursor off the buffer.
std::string InitialBuffer(const std::string& text, int width) {
  std::string buffer = text.empty() ? std::string() : text.substr(0, width);
  buffer.resize(static_cast<std::size_t>(width), ' ');
  return buffer;
}

}  // namespace

void EditField(Game& game, int row, int column, int width, const std::string& text, int caseMode) {
  width = std::max(width, 1);
  Field f{game, row, column, width, caseMode, InitialBuffer(text, width)};
  Refresh(f);
  for (;;) {
    const std::string key = ReadFieldKey(f);
    if (key.size() >= 2) {
      HandleSpecialKey(f, key.back());
    } else if (HandleCharacterKey(f, key[0])) {
      break;
    }
  }
  RedrawField(f);
  game.edit.EditBuffer = f.buffer;
}

}  // namespace keth
