// Tests of the local game run in-process from start-up to the end: names, turns, refusals,
// resignation, a game to the last piece with its tune, another game; the piece count.
#include "flow/local_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "flow/startup.h"
#include "game/game.h"
#include "machine/font.h"
#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "rules/board_model.h"
#include "support/padded_text.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::Padded;

// ---- The screen read back ----

bool CellShows(const Page& page, int row, int column, unsigned char ch, int colour) {
  const int x0 = 8 * (column - 1), y0 = 14 * (row - 1);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = (kFont8x14[ch][y] & (0x80 >> x)) != 0;
      if (page[(y0 + y) * kScreenWidth + x0 + x] != (set ? colour : 0)) return false;
    }
  }
  return true;
}

// The character shown in a cell, whatever its colour; '?' when it is no character.
char CellText(const Page& page, int row, int column) {
  int colour = 0;
  const int x0 = 8 * (column - 1), y0 = 14 * (row - 1);
  for (int y = 0; y < 14 && colour == 0; ++y) {
    for (int x = 0; x < 8 && colour == 0; ++x) colour = page[(y0 + y) * kScreenWidth + x0 + x];
  }
  if (colour == 0) return ' ';
  for (int ch = 32; ch < 256; ++ch) {
    if (CellShows(page, row, column, static_cast<unsigned char>(ch), colour)) {
      return static_cast<char>(ch);
    }
  }
  return '?';
}

std::string RowText(const Page& page, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += CellText(page, row, column + i);
  return TrimRight(text);
}

int PixelOf(const Page& page, int x, int y) {
  return page[y * kScreenWidth + x];
}

bool PromptFrameShown(const Page& page) {
  return PixelOf(page, 3, 283) == 8 && PixelOf(page, 4, 284) == 7 && PixelOf(page, 5, 285) == 15 &&
         PixelOf(page, 422, 334) == 8;
}

// ---- A host that types like a person and notes every prompt it sees ----

// Keys arrive only on the second idle step after the previous key was taken, so each
// prompt is on the screen when its key comes. Every change of the prompt box is logged
// as "first line|second line" with a picture of the screen and the stack depth.
class PromptHost : public test::ScriptedHost {
 public:
  static inline const std::string kWait = "\x01wait";  // let the clock run 4 seconds

  void Idle(Machine& machine) override {
    Observe(machine);
    if (!keys.empty() && keys.front() == kWait) {
      keys.pop_front();
      waitLeft_ = 2000;
    }
    if (waitLeft_ > 0 || ++idlesSinceKey_ < 2) {
      if (waitLeft_ > 0) --waitLeft_;
      Pause(machine);
      return;
    }
    ScriptedHost::Idle(machine);
  }
  void KeyTaken(Machine&) override { idlesSinceKey_ = 0; }

  // Index of the first logged prompt at or after `from` that starts with `text`; -1 if none.
  int Find(const std::string& text, int from = 0) const {
    for (int i = from; i < static_cast<int>(prompts.size()); ++i) {
      if (prompts[i].rfind(text, 0) == 0) return i;
    }
    return -1;
  }
  int CountOf(const std::string& text) const {
    return static_cast<int>(std::count_if(prompts.begin(), prompts.end(),
                                          [&](const auto& p) { return p.rfind(text, 0) == 0; }));
  }

  std::vector<std::string> prompts;
  std::vector<Page> shots;
  std::vector<std::uintptr_t> stack;

 private:
  void Observe(Machine& machine) {
    if (machine.screenVersion() == seenVersion_) return;
    seenVersion_ = machine.screenVersion();
    const Page& page = machine.page(0);
    if (!PromptFrameShown(page)) {
      last_.clear();
      return;
    }
    const std::string text = RowText(page, 22, 3, 50) + "|" + RowText(page, 23, 3, 50);
    if (text == last_) return;
    last_ = text;
    prompts.push_back(text);
    shots.push_back(page);
    stack.push_back(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  }
  std::string last_;
  std::uint64_t seenVersion_ = ~std::uint64_t{0};
  int waitLeft_ = 0;
  int idlesSinceKey_ = 0;
};

// ---- Artwork written into the drive ----

void WriteFileInto(const std::filesystem::path& root, const std::string& relative,
                   const std::string& bytes) {
  const auto path = root / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

IndexedImage Picture(int width, int height, int colour) {
  return {width, height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height,
                                    static_cast<std::uint8_t>(colour))};
}

// A black marker area inside a white outline, as the board art has at each fill point.
void MarkerArea(IndexedImage& image, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const bool edge = x == x1 || x == x2 || y == y1 || y == y2;
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = edge ? 15 : 0;
    }
  }
}

std::string FileOf(std::span<const std::uint8_t> data) {
  const auto bytes = MakeImageFile(data);
  return std::string(bytes.begin(), bytes.end());
}

constexpr int kArtColour = 1;
constexpr int kPortraitColour = 2;
constexpr int kGlyphColour = 15;

// Blue board art with the two marker areas, a glyph sheet of white 5 x 6
// blocks, green portraits, and an empty configuration file.
void WriteArtwork(const std::filesystem::path& root) {
  IndexedImage board = Picture(kScreenWidth, kScreenHeight, kArtColour);
  MarkerArea(board, 598, 28, 622, 52);
  MarkerArea(board, 423, 123, 447, 147);
  const int rows[5] = {0, 91, 181, 271, 350};
  for (int k = 0; k < 4; ++k) {
    IndexedImage strip = Picture(kScreenWidth, rows[k + 1] - rows[k], 0);
    std::copy_n(board.pixels.begin() + rows[k] * kScreenWidth, strip.pixels.size(),
                strip.pixels.begin());
    WriteFileInto(root, "BOARD.00" + std::to_string(k + 1), FileOf(EncodeImageBlock(strip)));
  }
  std::vector<std::uint8_t> sheet(26 * 100, 0);
  const auto glyph = EncodeImageBlock(Picture(5, 6, kGlyphColour));
  for (int g = 0; g < 26; ++g) std::copy(glyph.begin(), glyph.end(), sheet.begin() + 100 * g);
  WriteFileInto(root, "KETH/CHARS.SET", FileOf(sheet));
  WriteFileInto(root, "KETH/KETH-CFG.DAT", "");
  WriteFileInto(root, "NPH.FCE", FileOf(EncodeImageBlock(Picture(90, 70, kPortraitColour))));
  WriteFileInto(root, "NPY.FCE", FileOf(EncodeImageBlock(Picture(90, 70, 5))));
}

// A machine and a game on a temporary drive with the artwork, driven by a PromptHost.
struct LocalRig {
  LocalRig() : drive(test::MakeTempFolder()), machine(host, drive, ""), game(machine) {
    WriteArtwork(drive);
  }
  ~LocalRig() {
    std::error_code ec;
    std::filesystem::remove_all(drive, ec);
  }
  // Runs the program from start-up; true when it ended through EndProgram.
  bool Run() {
    try {
      RunSteps(game, {StartUp});
    } catch (const ProgramEnd&) {
      return true;
    }
    return false;
  }
  void Type(const std::string& text) { host.Type(text); }
  void Wait() { host.Key(PromptHost::kWait); }
  void Esc() { host.Key("\x1b"); }
  const Page& Screen() const { return machine.page(0); }

  PromptHost host;
  std::filesystem::path drive;
  Machine machine;
  Game game;
};

// The prompts of the game itself, without the name-entry screens.
std::vector<std::string> GamePrompts(const PromptHost& host) {
  std::vector<std::string> out;
  for (const std::string& p : host.prompts) {
    if (p.rfind("|Player ", 0) != 0) out.push_back(p);
  }
  return out;
}

std::string Select(const std::string& name) {
  return name + " , select which piece you want to move.|";
}

// Colour at the centre of board square (row, column), and left of it on the king ring.
int CentreColour(const Page& page, int row, int column) {
  return PixelOf(page, 30 * column + 65, 29 * row + 30);
}
int RingColour(const Page& page, int row, int column) {
  return PixelOf(page, 30 * column + 55, 29 * row + 30);
}

bool AllBlack(const Page& page) {
  return std::all_of(page.begin(), page.end(), [](std::uint8_t c) { return c == 0; });
}

// The grids after these hops from the starting position, each (from, to) a grid hop of
// the player to move, the board turned after each.
BoardState AfterSteps(const std::vector<std::array<int, 4>>& hops) {
  BoardState b;
  InitBoard(b);
  for (const auto& h : hops) {
    std::swap(Square(b.PieceGrid, h[0], h[1]), Square(b.PieceGrid, h[2], h[3]));
    Square(b.KingGrid, h[0], h[1]) = '0';
    TurnBoard(b);
  }
  return b;
}

// ---- Tests ----

TEST(LocalGame, NamesMovesRefusalResignationAnotherGameThenEsc) {
  LocalRig rig;
  rig.Type("ann\rbob\r");
  rig.Type("\rC3D4");    // Ann: C3 to D4
  rig.Type("\rH6G5");    // Bob: H6 to G5 as he sees it
  rig.Type("\rA3A4\r");  // Ann: onto a light square, refused
  rig.Esc();
  rig.Type("y");  // resigns
  rig.Type("y");  // another game
  rig.Type("cat\rdan\r");
  rig.Esc();  // at Cat's first prompt
  ASSERT_TRUE(rig.Run());

  const std::vector<std::string> expected = {
      Select("ANN"),
      Select("BOB"),
      Select("ANN"),
      "You have chosen an invalid square to land on.|",
      "Do you want to resign (Y)?  <Enter> to continue.|",
      "Another game (y/N)|",
      Select("CAT"),
  };
  EXPECT_EQ(GamePrompts(rig.host), expected);
  EXPECT_GE(rig.host.Find("|Player 1's Name", rig.host.Find("Another game")), 0)
      << "the names are asked again";

  // The new game starts afresh: new names, starting position, player one to move.
  EXPECT_EQ(rig.game.flow.PlayerNames[1], Padded("CAT", 25));
  EXPECT_EQ(rig.game.flow.PlayerNames[2], Padded("DAN", 25));
  EXPECT_EQ(rig.game.flow.CurrentPlayer, 1);
  EXPECT_EQ(rig.game.move.ResignMark, "");
  const BoardState start = AfterSteps({});
  EXPECT_EQ(rig.game.board.PieceGrid, start.PieceGrid);
  EXPECT_EQ(rig.game.board.KingGrid, start.KingGrid);
  EXPECT_TRUE(rig.host.played.empty()) << "no tune after a resignation";
  // Esc leaves the screen as it was, without the prompt box.
  EXPECT_FALSE(PromptFrameShown(rig.Screen()));
  EXPECT_EQ(PixelOf(rig.Screen(), 630, 340), kArtColour);
}

TEST(LocalGame, EachTurnShowsTheMoverSideMarkerAndNames) {
  LocalRig rig;
  rig.Type("ann lee\rbob\r\rC3D4");
  rig.Esc();  // at Bob's first prompt
  ASSERT_TRUE(rig.Run());
  const PromptHost& h = rig.host;
  const int annTurn = h.Find(Select("ANN LEE"));
  const int bobTurn = h.Find(Select("BOB"));
  ASSERT_GE(annTurn, 0);
  ASSERT_GT(bobTurn, annTurn);
  const Page& ann = h.shots[annTurn];
  const Page& bob = h.shots[bobTurn];

  // Portraits and glyph names of both players.
  EXPECT_EQ(PixelOf(ann, 410, 10), kPortraitColour);
  EXPECT_EQ(PixelOf(ann, 550, 80), kPortraitColour);
  EXPECT_EQ(PixelOf(ann, 510, 57), kGlyphColour);  // "ANN" on the first line
  EXPECT_EQ(PixelOf(ann, 510, 64), kGlyphColour);  // "LEE" on the second
  EXPECT_EQ(PixelOf(ann, 420, 157), kGlyphColour);
  EXPECT_EQ(PixelOf(ann, 420, 164), kArtColour) << "one word: no second line";

  // Player one's turn: light red marker, own men light red at the bottom, labels 8..1.
  EXPECT_EQ(PixelOf(ann, 610, 40), 12);
  EXPECT_EQ(PixelOf(ann, 435, 135), 0);
  EXPECT_EQ(CentreColour(ann, 8, 1), 12);
  EXPECT_EQ(CentreColour(ann, 1, 2), 14);
  EXPECT_EQ(RowText(ann, 3, 12, 28), "A   B   C   D  E   F   G   H");
  EXPECT_EQ(CellText(ann, 5, 42), '8');
  EXPECT_EQ(CellText(ann, 19, 42), '1');

  // After the move the board is turned for player two.
  EXPECT_EQ(PixelOf(bob, 610, 40), 0);
  EXPECT_EQ(PixelOf(bob, 435, 135), 14);
  EXPECT_EQ(CentreColour(bob, 8, 1), 14);
  EXPECT_EQ(CentreColour(bob, 1, 2), 12);
  EXPECT_EQ(CentreColour(bob, 4, 5), 12) << "Ann's man on D4, seen from Bob's side";
  EXPECT_EQ(RowText(bob, 3, 12, 28), "H   G   F   E  D   C   B   A");
  EXPECT_EQ(CellText(bob, 5, 42), '1');
  EXPECT_EQ(CellText(bob, 19, 42), '8');
  EXPECT_EQ(rig.game.flow.CurrentPlayer, 2);
  EXPECT_EQ(rig.game.flow.PlayerNames[1], Padded("ANN LEE", 25));
}

TEST(LocalGame, BlankNamesAreAskedAgain) {
  LocalRig rig;
  rig.Type("\r");     // Enter on the empty field
  rig.Esc();          // Esc on the empty field
  rig.Type("   \r");  // blanks only
  rig.Type("x\r");
  rig.Type("\r");
  rig.Type("y z\r");
  rig.Esc();
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.game.flow.PlayerNames[1], Padded("X", 25));
  EXPECT_EQ(rig.game.flow.PlayerNames[2], Padded("Y Z", 25));
  EXPECT_EQ(GamePrompts(rig.host), std::vector<std::string>{Select("X")});
  EXPECT_GE(rig.host.Find("|Player 2's Name"), 0);
}

TEST(LocalGame, ResignationThenNoEndsWithoutTurningTheBoard) {
  LocalRig rig;
  rig.Type("ann\rbob\r\rC3D4\rH6G5\r");
  rig.Esc();
  rig.Type("Yn");
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(GamePrompts(rig.host).back(), "Another game (y/N)|");
  EXPECT_EQ(rig.host.CountOf("Game over"), 0);
  EXPECT_EQ(rig.game.move.ResignMark, "R");
  const BoardState after = AfterSteps({{6, 3, 5, 4}, {6, 1, 5, 2}});
  EXPECT_EQ(rig.game.board.PieceGrid, after.PieceGrid) << "held from Ann's side, not turned";
  EXPECT_TRUE(AllBlack(rig.Screen())) << "the screen is cleared";
  EXPECT_TRUE(rig.host.played.empty());
}

// The pixels of the rectangle from (x, y), w by h.
std::vector<std::uint8_t> Area(const Page& page, int x, int y, int w, int h) {
  std::vector<std::uint8_t> pixels;
  for (int row = y; row < y + h; ++row) {
    const auto from = page.begin() + row * kScreenWidth + x;
    pixels.insert(pixels.end(), from, from + w);
  }
  return pixels;
}

// The two name areas of the panel: both lines of player 1 from (510, 57) to the screen's
// edge, and of player 2 from (420, 157) for 25 letters.
std::vector<std::uint8_t> NameAreas(const Page& page) {
  std::vector<std::uint8_t> both = Area(page, 510, 57, 130, 13);
  const std::vector<std::uint8_t> second = Area(page, 420, 157, 150, 13);
  both.insert(both.end(), second.begin(), second.end());
  return both;
}

// The names of a game before do not show through the shorter names of the next one: the
// panel of "AL" and "BO" after a game of ELEANOR and VIKTOR is that of a first game.
TEST(LocalGame, AnotherGameShowsExactlyTheNewNames) {
  LocalRig first;
  first.Type("al\rbo\r");
  first.Esc();
  ASSERT_TRUE(first.Run());
  LocalRig again;
  again.Type("eleanor\rviktor\r\r");
  again.Esc();
  again.Type("yy");  // resigns, another game
  again.Type("al\rbo\r");
  again.Esc();
  ASSERT_TRUE(again.Run());
  const int freshTurn = first.host.Find(Select("AL"));
  const int replayTurn = again.host.Find(Select("AL"));
  ASSERT_GE(freshTurn, 0);
  ASSERT_GE(replayTurn, 0);
  const Page& fresh = first.host.shots[freshTurn];
  const Page& replay = again.host.shots[replayTurn];
  EXPECT_EQ(PixelOf(replay, 522, 57), kArtColour) << "the third letter of ELEANOR is gone";
  EXPECT_EQ(PixelOf(replay, 432, 157), kArtColour) << "the third letter of VIKTOR is gone";
  EXPECT_EQ(PixelOf(replay, 510, 57), kGlyphColour);
  EXPECT_TRUE(NameAreas(replay) == NameAreas(fresh));
}

// A whole game in which Ann takes all of Bob's pieces, move by move as each player types
// them (square names as each sees the board); "+" separates the hops of one capture
// sequence, each confirmed after the "another piece" message.
const std::vector<std::string> kWholeGame = {
    "G3F4", "D6E5",      "F4D6",      "E7C5", "C3B4", "F8E7",      "B4D6+D6F8",
    "H6G5", "F8H6+H6F4", "D8E7",      "E3D4", "B6C5", "D4B6+B6D8", "H8G7",
    "D2E3", "F6G5",      "F4H6+H6F8", "B8C7", "D8B6", "A7C5",      "F8D6+D6B4"};

std::string WholeGameKeys() {
  std::string keys;
  for (const std::string& move : kWholeGame) {
    keys += "\r";  // the turn prompt
    for (std::size_t i = 0; i < move.size(); i += 5) {
      if (i > 0) keys += "\r";  // "You are able to take another ..."
      keys += move.substr(i, 4);
    }
  }
  return keys;
}

TEST(LocalGame, GamePlayedToTheLastPiece) {
  LocalRig rig;
  rig.Type("ann\rbob\r" + WholeGameKeys());
  rig.Wait();  // the tune plays while "Game over" waits
  rig.Type("\rn");
  ASSERT_TRUE(rig.Run());
  const PromptHost& h = rig.host;

  // Turns alternate, the capture sequences ask for the next hop, and the end is announced.
  std::vector<std::string> turns;
  for (const std::string& p : GamePrompts(h)) {
    if (p.find(" , select") != std::string::npos) turns.push_back(p);
  }
  ASSERT_EQ(turns.size(), kWholeGame.size());
  for (std::size_t i = 0; i < turns.size(); ++i) {
    EXPECT_EQ(turns[i], Select(i % 2 == 0 ? "ANN" : "BOB")) << i;
  }
  // The message is longer than one line: it breaks at the last blank before column 49.
  EXPECT_EQ(h.CountOf("You are able to take another of the opponents|pieces."), 5);
  const std::vector<std::string> prompts = GamePrompts(h);
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[prompts.size() - 2], "Game over, Player one wins.|");
  EXPECT_EQ(prompts.back(), "Another game (y/N)|");

  // At "Game over" the board is shown from Ann's side again, with her king on B4.
  const Page& over = h.shots[h.Find("Game over")];
  EXPECT_EQ(RowText(over, 3, 12, 28), "A   B   C   D  E   F   G   H");
  EXPECT_EQ(CentreColour(over, 8, 1), 12);
  EXPECT_EQ(CentreColour(over, 5, 2), 12);
  EXPECT_EQ(RingColour(over, 5, 2), 4) << "a king of player one";
  EXPECT_EQ(RingColour(over, 8, 1), 12) << "a man has no ring";
  EXPECT_EQ(PixelOf(over, 610, 40), 12) << "the winner's marker stays";
  const std::vector<std::string> pieces = {"",         "W W W W ", " W W W W",
                                           "W W W W ", " W W W W", "W2W W W ",
                                           "2W W2W W", "W2W W2W2", "2W2W2W2W"};
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(rig.game.board.PieceGrid[r], pieces[r]) << r;
  EXPECT_EQ(Square(rig.game.board.KingGrid, 5, 2), '2');
  EXPECT_EQ(rig.game.move.ResignMark, "R");

  // The tune: 16 tones of 7/64 s with rests of 1/64 s; a beep before each further hop.
  std::vector<Sound> tune;
  int beeps = 0;
  for (const Sound& s : h.played) {
    if (s.kind == Sound::Kind::Beep) {
      ++beeps;
    } else {
      tune.push_back(s);
    }
  }
  EXPECT_EQ(beeps, 5);
  const double hz[16] = {262, 262, 262, 262, 330, 440, 392, 330,
                         262, 196, 196, 196, 196, 262, 220, 262};
  ASSERT_EQ(tune.size(), 32u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(tune[2 * i].kind, Sound::Kind::Tone);
    EXPECT_NEAR(tune[2 * i].hz, hz[i], 0.5) << i;
    EXPECT_NEAR(tune[2 * i].seconds, 7.0 / 64, 1e-9);
    EXPECT_EQ(tune[2 * i + 1].kind, Sound::Kind::Rest);
    EXPECT_NEAR(tune[2 * i + 1].seconds, 1.0 / 64, 1e-9);
  }
  EXPECT_TRUE(AllBlack(rig.Screen()));
}

TEST(LocalGame, TurnsAndGamesKeepTheStackFlat) {
  LocalRig rig;
  constexpr int kGames = 25;
  for (int g = 0; g < kGames; ++g) {
    rig.Type("a\rb\r\rC3D4\rH6G5\r");
    rig.Esc();
    rig.Type("yy");
  }
  rig.Type("a\rb\r" + WholeGameKeys() + "\rn");
  ASSERT_TRUE(rig.Run());
  const PromptHost& h = rig.host;
  EXPECT_EQ(h.CountOf("Another game"), kGames + 1);
  std::vector<std::uintptr_t> turnDepths, questionDepths;
  for (std::size_t i = 0; i < h.prompts.size(); ++i) {
    if (h.prompts[i].find(" , select") != std::string::npos) turnDepths.push_back(h.stack[i]);
    if (h.prompts[i].rfind("Another game", 0) == 0) questionDepths.push_back(h.stack[i]);
  }
  ASSERT_EQ(turnDepths.size(), 3u * kGames + kWholeGame.size());
  // Every turn prompt is reached through the same frames, however many came before.
  for (std::uintptr_t depth : turnDepths) EXPECT_EQ(depth, turnDepths.front());
  ASSERT_EQ(questionDepths.size(), kGames + 1u);
  for (int g = 1; g < kGames; ++g) EXPECT_EQ(questionDepths[g], questionDepths.front());
}

// ---- The end of a game on its own ----

struct OverCase {
  const char* name;
  std::vector<std::string> rows;  // PieceGrid rows 1..8 before the end
  std::string announcement;
};
void PrintTo(const OverCase& c, std::ostream* os) {
  *os << c.name;
}

class GameOver : public ::testing::TestWithParam<OverCase> {};

TEST_P(GameOver, AnnouncesTheWinnerFromTheTurnedBoard) {
  const OverCase& c = GetParam();
  LocalRig rig;
  LoadArtwork(rig.game);
  InitBoard(rig.game.board);
  for (int r = 1; r <= 8; ++r) rig.game.board.PieceGrid[r] = c.rows[r - 1];
  rig.game.flow.PlayerNames = {"", Padded("ANN", 25), Padded("BOB", 25)};
  rig.game.flow.CurrentPlayer = 1;
  BoardState turned = rig.game.board;
  TurnBoard(turned);
  rig.Type("xy");
  const Step next = LocalGameOver(rig.game);
  EXPECT_EQ(next.fn, &PrepareGame);
  EXPECT_EQ(rig.game.move.ResignMark, "");
  EXPECT_EQ(GamePrompts(rig.host), (std::vector<std::string>{"Game over, " + c.announcement + "|",
                                                             "Another game (y/N)|"}));
  EXPECT_EQ(rig.game.board.PieceGrid, turned.PieceGrid);
  EXPECT_EQ(rig.game.board.KingGrid, turned.KingGrid);
  EXPECT_TRUE(rig.machine.musicState().background);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, GameOver,
    ::testing::Values(OverCase{"NoOnesLeft",
                               {"W W W W ", " W W W W", "W W W W ", " W W W W", "W W W W ",
                                "2W W W W", "W W W W ", " W W W W"},
                               "Player one wins."},
                      OverCase{"NoTwosLeft",
                               {"W W W1W ", " W W W W", "W W W W ", " W1W W W", "W W W W ",
                                " W W W W", "W W W W ", " W W W W"},
                               "Player two wins."},
                      OverCase{"EmptyBoard",
                               {"W W W W ", " W W W W", "W W W W ", " W W W W", "W W W W ",
                                " W W W W", "W W W W ", " W W W W"},
                               "Player one wins."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameOver, AnyOtherAnswerClearsTheScreenAndEnds) {
  for (const std::string answer : {"n", "N", "\r", " "}) {
    LocalRig rig;
    LoadArtwork(rig.game);
    InitBoard(rig.game.board);
    rig.Type("x" + answer);
    EXPECT_THROW(LocalGameOver(rig.game), ProgramEnd) << answer;
    EXPECT_TRUE(AllBlack(rig.Screen())) << answer;
  }
}

TEST(CountOnBoard, CountsMenAndKingsOfBothSides) {
  struct Row {
    std::vector<std::string> rows;
    int twos;
    int ones;
  };
  const std::vector<Row> rows = {
      {{"W1W1W1W1", "1W1W1W1W", "W1W1W1W1", " W W W W", "W W W W ", "2W2W2W2W", "W2W2W2W2",
        "2W2W2W2W"},
       12,
       12},
      {{"W W W W ", " W W W W", "W W W W ", " W W W W", "W W W W ", " W W W W", "W W W W ",
        " W W W W"},
       0,
       0},
      {{"W2W W W ", " W W W W", "W W1W W ", " W W W W", "W W W W ", " W W W W", "W W W W ",
        "1W W W W"},
       1,
       2},
      {{"22222222", "11111111", "        ", "WWWWWWWW", "00000000", "NNNNNNNN", "2       ",
        "       1"},
       9,
       9},
  };
  for (const Row& r : rows) {
    test::TestGame t;
    for (int i = 1; i <= 8; ++i) t.game.board.PieceGrid[i] = r.rows[i - 1];
    t.game.board.KingGrid = t.game.board.PieceGrid;  // kings count like men
    const PieceCounts counts = CountOnBoard(t.game);
    EXPECT_EQ(counts.twos, r.twos);
    EXPECT_EQ(counts.ones, r.ones);
  }
}

}  // namespace
}  // namespace keth
