// Test support for the board and prompt tests: text read back from the screen cells with
// the game's font, and a game whose host notes every prompt box at the moment it is answered.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/game.h"
#include "machine/font.h"
#include "machine/machine.h"
#include "machine/texts.h"
#include "rules/board_model.h"
#include "support/test_host.h"

namespace keth::test {

inline int PagePixel(const Page& page, int x, int y) {
  return page[y * kScreenWidth + x];
}

// The character whose glyph the text cell shows (any ink colour on colour 0), or -1.
// Printable characters are tried first, so a blank cell reads as " ".
inline int CellCharacter(const Page& page, int row, int column) {
  const int left = kCellWidth * (column - 1);
  const int top = kCellHeight * (row - 1);
  auto matches = [&](int code) {
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        const bool set = (kFont8x14[code][y] & (0x80 >> x)) != 0;
        if (set != (PagePixel(page, left + x, top + y) != 0)) return false;
      }
    }
    return true;
  };
  for (int code = 32; code < 127; ++code) {
    if (matches(code)) return code;
  }
  for (int code = 0; code < 256; ++code) {
    if (matches(code)) return code;
  }
  return -1;
}

// The colour of the first inked pixel of a cell, 0 for a blank cell.
inline int CellInk(const Page& page, int row, int column) {
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const int c = PagePixel(page, kCellWidth * (column - 1) + x, kCellHeight * (row - 1) + y);
      if (c != 0) return c;
    }
  }
  return 0;
}

// `count` cells from (row, column); a cell that shows no character reads as "?".
inline std::string ReadCells(const Page& page, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count && c <= kTextColumns; ++c) {
    const int code = CellCharacter(page, row, c);
    text += code < 0 ? '?' : static_cast<char>(code);
  }
  return text;
}

// A prompt line from column 3 up to the first cell that shows no character (the frame),
// trailing blanks removed.
inline std::string ReadPromptLine(const Page& page, int row) {
  std::string text;
  for (int c = 3; c <= kTextColumns; ++c) {
    const int code = CellCharacter(page, row, c);
    if (code < 0) break;
    text += static_cast<char>(code);
  }
  return TrimRight(text);
}

// The five-pixel frame of the prompt box is on the screen.
inline bool PromptFrameShown(const Page& page) {
  return PagePixel(page, 3, 283) == 8 && PagePixel(page, 4, 284) == 7 &&
         PagePixel(page, 5, 285) == 15 && PagePixel(page, 6, 286) == 7 &&
         PagePixel(page, 7, 287) == 8 && PagePixel(page, 422, 334) == 8;
}

// A prompt box as it stood when its answer was taken.
struct ShownPrompt {
  std::string first;   // row 22
  std::string second;  // row 23
  int colour = 0;      // ink of the first cell of row 22
  Page page{};         // the whole screen at that moment
  // The text the prompt showed, the two lines joined by one blank.
  std::string Joined() const { return second.empty() ? first : first + " " + second; }
};

// A scripted host that notes the prompt box each time a key is taken while it is shown.
class PromptWatcher : public ScriptedHost {
 public:
  void KeyTaken(Machine& machine) override {
    const Page& page = machine.page(0);
    if (!PromptFrameShown(page)) return;
    ShownPrompt shown;
    shown.first = ReadPromptLine(page, 22);
    shown.second = ReadPromptLine(page, 23);
    shown.colour = CellInk(page, 22, 3);
    shown.page = page;
    prompts.push_back(std::move(shown));
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownPrompt& p : prompts) texts.push_back(p.Joined());
    return texts;
  }
  std::vector<ShownPrompt> prompts;
};

// A machine in graphics mode and a game in the starting position, player one to move,
// on a temporary drive folder removed afterwards.
struct BoardGame {
  BoardGame() : drive(MakeTempFolder()), machine(host, drive, ""), game(machine) {
    machine.SetGraphicsMode();
    InitBoard(game.board);
    game.flow.CurrentPlayer = 1;
    game.flow.PlayerNames[1] = "Alice                    ";
    game.flow.PlayerNames[2] = "Bob                      ";
  }
  ~BoardGame() {
    std::error_code ec;
    std::filesystem::remove_all(drive, ec);
  }
  BoardGame(const BoardGame&) = delete;
  BoardGame& operator=(const BoardGame&) = delete;

  PromptWatcher host;
  std::filesystem::path drive;
  Machine machine;
  Game game;
};

// Grid rows written for reading: "." stands for a blank.
inline Grid MakeGrid(const std::array<const char*, 8>& rows) {
  Grid grid;
  for (int r = 1; r <= 8; ++r) {
    grid[r] = rows[r - 1];
    for (char& c : grid[r]) {
      if (c == '.') c = ' ';
    }
  }
  return grid;
}

// A position of pieces and king marks on the board's usual square colours.
inline BoardState MakePosition(const std::array<const char*, 8>& pieces,
                               const std::array<const char*, 8>& kings) {
  BoardState board;
  InitBoard(board);
  board.PieceGrid = MakeGrid(pieces);
  board.KingGrid = MakeGrid(kings);
  return board;
}

inline constexpr std::array<const char*, 8> kNoKings = {
    "........", "........", "........", "........", "........", "........", "........", "........"};

}  // namespace keth::test
