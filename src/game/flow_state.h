// The program-wide state owned by the game flow: players, message lines, key table and
// the glyph sheet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace keth {

inline constexpr int kMessageLineLimit = 1000;
inline constexpr std::size_t kScratchBlockBytes = 65534;  // 32 767 16-bit words
inline constexpr std::size_t kGlyphSheetBytes = 20000;    // 10 000 16-bit words

// Scan codes that follow NUL in the two-character key texts the game reacts to.
struct KeyTable {
  char KeyHome = 71;
  char KeyUp = 72;
  char KeyPageUp = 73;
  char KeyLeft = 75;
  char KeyRight = 77;
  char KeyEnd = 79;
  char KeyDown = 80;
  char KeyPageDown = 81;
  char KeyInsert = 82;
  char KeyDelete = 83;
};

// The computer at the keyboard, for a game against it (defined by the game flow).
class ComputerPlayer;

struct FlowState {
  int CurrentPlayer = 0;                   // 1 or 2; 0 by mail before the local user is found
  std::array<std::string, 3> PlayerNames;  // indices 1 and 2
  std::array<std::string, 3> PlayerFlags;  // "Y" when set
  std::vector<std::string> MessageLines = std::vector<std::string>(kMessageLineLimit + 1);
  int MessageLineCount = 0;
  KeyTable keys;
  std::vector<std::uint8_t> GlyphSheet;  // kGlyphSheetBytes once loaded
  // For players 1 and 2: the board picture under the two lines of the name, taken at
  // start-up, so that every name is drawn on the bare picture (ImageBlocks; empty when
  // no letter can be drawn).
  std::array<std::vector<std::uint8_t>, 3> NameBackdrops;
  // A game against the computer: its level (1..6; 0 when two people play), the player
  // (1 or 2) whose side it plays in the game on the board (0 before the names are in),
  // and the computer itself, kept from one game to the next.
  int ComputerLevel = 0;
  int ComputerSeat = 0;
  std::shared_ptr<ComputerPlayer> computer;
};

}  // namespace keth
