// The real program in a window, played with the pointer through xdotool on a virtual
// display of its own (skipped without Xvfb or xdotool): a local game by clicks, a drag
// and a capture of two hops; clicks at three window sizes and in full screen on the same
// squares, and on the bars none; a Y/N question that clicks do not answer; the player
// and BBS lists of a new game by mail. Each run ends with the screen and files the same
// keys give headless.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "players/config_records.h"
#include "rules/board_model.h"
#include "support/station_support.h"
#include "support/whole_game.h"
#include "window_person.h"
#include "xvfb_start.h"

namespace keth {
namespace {

using test::Xdotool;
using test::XvfbServer;

constexpr PagePoint kPromptBox{200, 310};
constexpr PagePoint kRightPanel{560, 200};

PagePoint Named(const std::string& name, int player) {
  const GridSquare square = TypedSquare(name[0], name[1], player);
  return {30 * square.column + 65, 29 * square.row + 30};
}

// The keys a person types for a move with the cursor keys and Space, as the pointer's
// clicks type them: from row 8, column 1 (a further hop: from where the piece landed) to
// FROM, Space, to TO, Space, and Enter at the question. The cursor passes over the same
// squares, so that the screens compare pixel for pixel.
std::string CursorKeys(GridSquare from, GridSquare to) {
  std::string keys;
  for (; from.row != to.row; from.row += from.row < to.row ? 1 : -1) {
    keys += from.row < to.row ? "<Down>" : "<Up>";
  }
  for (; from.column != to.column; from.column += from.column < to.column ? 1 : -1) {
    keys += from.column < to.column ? "<Right>" : "<Left>";
  }
  return keys;
}

std::string MoveKeys(const std::string& move, int player) {
  std::string keys;
  for (std::size_t h = 0; h < move.size(); h += 5) {
    const GridSquare from = TypedSquare(move[h], move[h + 1], player);
    const GridSquare to = TypedSquare(move[h + 2], move[h + 3], player);
    if (h > 0) keys += "<Enter>";  // "You are able to take another ..."
    keys +=
        CursorKeys(h > 0 ? from : GridSquare{8, 1}, from) + " " + CursorKeys(from, to) + " <Enter>";
  }
  return keys;
}

// ---- What the screen shows ----

using Screen = IndexedImage;
using ScreenTest = std::function<bool(const Screen&)>;

std::string Prompt(const Screen& s) {
  return e2e::ScreenText(s, 22, 3, 49);
}
ScreenTest TurnOf(const std::string& name) {
  return [name](const Screen& s) {
    return Prompt(s).rfind(name + " , select which piece you want to move.", 0) == 0;
  };
}
// FROM chosen: the arrow keys move TO, whose name is white.
bool ChoosingTo(const Screen& s) {
  return e2e::TextColourAt(s, 14, 55) == 8 && e2e::TextColourAt(s, 14, 69) == 15 &&
         Prompt(s).find("select") == std::string::npos;
}
bool ChoosingFrom(const Screen& s) {
  return e2e::TextColourAt(s, 14, 55) == 15 && e2e::TextColourAt(s, 14, 69) == 8 &&
         Prompt(s).find("select") == std::string::npos &&
         Prompt(s).find("You are able") == std::string::npos;
}
bool Confirming(const Screen& s) {
  return Prompt(s).find("you want to move, or") != std::string::npos;
}
bool FurtherCapture(const Screen& s) {
  return Prompt(s).rfind("You are able to take another of the opponents", 0) == 0;
}
ScreenTest Shows(int row, int column, const std::string& text) {
  return [=](const Screen& s) { return e2e::ScreenText(s, row, column, text.size()) == text; };
}

// ---- The program in its window ----

class WindowGame {
 public:
  WindowGame(const XvfbServer& server, const e2e::Sandbox& box, e2e::RunOptions options)
      : box_(box), options_(std::move(options)) {
    options_.env.insert(
        options_.env.end(),
        {{"KETH_HOST", "window"}, {"DISPLAY", server.display()}, {"SDL_AUDIODRIVER", "dummy"}});
    options_.timeoutSeconds = 60;
    if (!x_.Load()) return;
    display_ = x_.OpenDisplay(server.display().c_str());
    if (display_ == nullptr) return;
    pid_ = box_.Launch(options_);
    window_ = x_.WaitFor(display_, "Keth", 20);
    tool_.emplace(server.display(), window_);
  }
  ~WindowGame() {
    if (pid_ > 0) box_.Collect(pid_, options_);  // killed after its timeout at the latest
    if (display_ != nullptr) x_.CloseDisplay(display_);
  }
  bool Opened() const { return window_ != 0; }
  Window Id() const { return window_; }

  const Xdotool& Tool() const { return *tool_; }
  PixelRect Picture() const {
    const test::XClient::Place place = x_.PlaceOf(display_, window_);
    return PictureRect(place.w, place.h);
  }
  test::XClient::Place Place() const { return x_.PlaceOf(display_, window_); }
  bool WaitForPlace(const test::XClient::Place& place) const {
    return test::WaitUntil([&] { return Place() == place; });
  }

  // Waits until the window shows a screen that passes `test`.
  bool WaitFor(const ScreenTest& test) const {
    return test::WaitUntil([&] {
      const std::optional<Screen> page = test::PageInWindow(x_, display_, window_);
      return page && test(*page);
    });
  }
  bool Click(PagePoint at, int clicks = 1) const { return Tool().Click(at, Picture(), clicks); }
  bool Drag(PagePoint from, PagePoint to) const { return Tool().Drag(from, to, Picture()); }

  e2e::RunResult End() {
    const e2e::RunResult result = box_.Collect(pid_, options_);
    pid_ = 0;
    return result;
  }

 private:
  const e2e::Sandbox& box_;
  e2e::RunOptions options_;
  test::XClient x_;
  Display* display_ = nullptr;
  Window window_ = 0;
  pid_t pid_ = 0;
  std::optional<Xdotool> tool_;
};

class WindowPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Xdotool::Installed()) GTEST_SKIP() << "no xdotool to click with";
    if (!test::XClient().Load()) GTEST_SKIP() << "no Xlib to look at the window";
    server_.Start();
    KETH_REQUIRE_XVFB(server_);
  }

  // The run headless with keys, for its screen and files.
  e2e::RunResult Typed(const std::string& keys, const std::vector<std::string>& args = {}) {
    e2e::RunOptions options;
    options.keys = keys;
    options.args = args;
    return box_.Run(options);
  }

  XvfbServer server_{"1280x1024x24"};
  e2e::Sandbox box_;
};

// Seven moves, the last a capture of two hops, each turn by the pointer one of three ways:
// the turn's question answered by a click on the piece, which chooses it, then TO and
// the box; answered beside the board, then a drag and the box; or answered by the drag.
TEST_F(WindowPointer, ALocalGameByClicksDragsAndACaptureOfTwoHops) {
  box_.WriteArtwork();
  const std::vector<std::string> moves(test::WholeGameMoves().begin(),
                                       test::WholeGameMoves().begin() + 7);
  std::string keys = "ANN<Enter>BOB<Enter>";
  for (std::size_t i = 0; i < moves.size(); ++i) {
    keys += " " + MoveKeys(moves[i], static_cast<int>(i % 2) + 1);
  }
  const e2e::RunResult typed = Typed(keys + "<Esc>");

  e2e::RunOptions options;
  options.keys = "ANN<Enter>BOB<Enter>";
  WindowGame game(server_, box_, options);
  ASSERT_TRUE(game.Opened());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const int player = static_cast<int>(i % 2) + 1;
    ASSERT_TRUE(game.WaitFor(TurnOf(player == 1 ? "ANN" : "BOB"))) << "move " << i;
    for (std::size_t h = 0; h < moves[i].size(); h += 5) {
      const PagePoint from = Named(moves[i].substr(h, 2), player);
      const PagePoint to = Named(moves[i].substr(h + 2, 2), player);
      const int way = h > 0 ? 0 : static_cast<int>(i % 3);
      if (h > 0) {
        ASSERT_TRUE(game.WaitFor(FurtherCapture));
        ASSERT_TRUE(game.Click(kPromptBox));
        ASSERT_TRUE(game.WaitFor(ChoosingFrom));
      }
      if (way == 1) {
        ASSERT_TRUE(game.Click(kRightPanel));
        ASSERT_TRUE(game.WaitFor(ChoosingFrom)) << "move " << i;
      }
      if (way == 2) {
        ASSERT_TRUE(game.Drag(from, to));
      } else {
        ASSERT_TRUE(game.Click(from));
        ASSERT_TRUE(game.WaitFor(ChoosingTo)) << "move " << i;
        ASSERT_TRUE(game.Click(to));
      }
      ASSERT_TRUE(game.WaitFor(Confirming)) << "move " << i;
      ASSERT_TRUE(game.Click(kPromptBox));
    }
  }
  ASSERT_TRUE(game.WaitFor(TurnOf("BOB")));
  ASSERT_TRUE(game.Tool().Key("Escape"));
  const e2e::RunResult clicked = game.End();
  EXPECT_EQ(clicked.status, 0) << clicked.err;
  ASSERT_TRUE(typed.screen && clicked.screen);
  EXPECT_EQ(e2e::FirstDifference(*clicked.screen, *typed.screen), "");
}

// The squares are found at every size of the picture: FROM chosen at 640 x 480, TO at
// 1111 x 555 (bars beside), the box at 1000 x 1000 (bars above and below), the next FROM
// in full screen. Clicks on the bars are no clicks on the picture: the turn's question
// stays until a typed key answers it, and that key is not typed into the move.
TEST_F(WindowPointer, ClicksAtEverySizeAndInFullScreenLandOnTheSameSquares) {
  box_.WriteArtwork();
  const e2e::RunResult typed =
      Typed("ANN<Enter>BOB<Enter> " + MoveKeys("G3F4", 1) + "c" + MoveKeys("D6E5", 2) + "<Esc>");
  e2e::RunOptions options;
  options.keys = "ANN<Enter>BOB<Enter>";
  WindowGame game(server_, box_, options);
  ASSERT_TRUE(game.Opened());
  const test::XClient::Place opened = game.Place();
  ASSERT_EQ(opened.w, 1280);  // 4:3 on the 1280 x 1024 screen, and readable: 2 x, 2.74 x
  const auto at = [&](int w, int h, const std::function<bool()>& act) {
    if (!game.Tool().Resize(w, h) || !game.WaitForPlace({opened.x, opened.y, w, h})) return false;
    const bool acted = act();
    return game.Tool().Resize(opened.w, opened.h) && game.WaitForPlace(opened) && acted;
  };
  ASSERT_TRUE(game.WaitFor(TurnOf("ANN")));
  ASSERT_TRUE(at(640, 480, [&] { return game.Click(Named("G3", 1)); }));
  ASSERT_TRUE(game.WaitFor(ChoosingTo));
  ASSERT_TRUE(at(1111, 555, [&] { return game.Click(Named("F4", 1)); }));
  ASSERT_TRUE(game.WaitFor(Confirming));
  ASSERT_TRUE(at(1000, 1000, [&] { return game.Click(kPromptBox); }));
  ASSERT_TRUE(game.WaitFor(TurnOf("BOB")));
  ASSERT_TRUE(at(1280, 800, [&] {  // a 1067 x 800 picture between bars 106 pixels wide
    return game.Tool().ClickAtWindowPixel(30, 400) && game.Tool().ClickAtWindowPixel(1250, 20);
  }));
  ASSERT_TRUE(game.Tool().Key("c"));
  ASSERT_TRUE(game.WaitFor(ChoosingFrom));
  ASSERT_TRUE(game.WaitFor(Shows(21, 47, " ")));  // the c answered the question only
  ASSERT_TRUE(game.Tool().Key("alt+Return"));
  ASSERT_TRUE(game.WaitForPlace({0, 0, 1280, 1024}));
  ASSERT_TRUE(game.Click(Named("D6", 2)));
  ASSERT_TRUE(game.Tool().Key("alt+Return"));
  ASSERT_TRUE(game.WaitForPlace(opened));
  ASSERT_TRUE(game.WaitFor(ChoosingTo));
  ASSERT_TRUE(game.Click(Named("E5", 2)));
  ASSERT_TRUE(game.WaitFor(Confirming));
  ASSERT_TRUE(game.Click(kPromptBox));
  ASSERT_TRUE(game.WaitFor(TurnOf("ANN")));
  ASSERT_TRUE(game.Tool().Key("Escape"));
  const e2e::RunResult clicked = game.End();
  EXPECT_EQ(clicked.status, 0) << clicked.err;
  ASSERT_TRUE(typed.screen && clicked.screen);
  EXPECT_EQ(e2e::FirstDifference(*clicked.screen, *typed.screen), "");
}

// "Do you want to resign (Y)?" is answered by a typed key only: clicks on the box and on
// the board leave it, and the c typed then answers it without being typed into the move.
TEST_F(WindowPointer, ClicksDoNotAnswerAYesNoQuestion) {
  box_.WriteArtwork();
  const e2e::RunResult typed = Typed("ANN<Enter>BOB<Enter> <Esc>c<Esc><Esc>");
  e2e::RunOptions options;
  options.keys = "ANN<Enter>BOB<Enter>";
  WindowGame game(server_, box_, options);
  ASSERT_TRUE(game.Opened());
  ASSERT_TRUE(game.WaitFor(TurnOf("ANN")));
  ASSERT_TRUE(game.Click(kRightPanel));
  ASSERT_TRUE(game.WaitFor(ChoosingFrom));
  ASSERT_TRUE(game.Tool().Key("Escape"));
  const ScreenTest resign = Shows(22, 3, "Do you want to resign (Y)?");
  ASSERT_TRUE(game.WaitFor(resign));
  ASSERT_TRUE(game.Click(kPromptBox));
  ASSERT_TRUE(game.Click(Named("C3", 1), 2));
  ASSERT_TRUE(game.Drag(Named("C3", 1), Named("D4", 1)));
  ASSERT_TRUE(game.Tool().Key("c"));
  ASSERT_TRUE(game.WaitFor(ChoosingFrom));
  ASSERT_TRUE(game.WaitFor(Shows(21, 47, " ")));
  ASSERT_TRUE(game.Tool().Key("Escape"));
  ASSERT_TRUE(game.WaitFor(resign));
  ASSERT_TRUE(game.Tool().Key("Escape"));
  const e2e::RunResult clicked = game.End();
  EXPECT_EQ(clicked.status, 0) << clicked.err;
  ASSERT_TRUE(typed.screen && clicked.screen);
  EXPECT_EQ(e2e::FirstDifference(*clicked.screen, *typed.screen), "");
}

// A new game by mail: in the player list a click highlights a player, the wheel moves
// the highlight on, a double click chooses; the BBS list the same; then the move.
TEST_F(WindowPointer, ThePlayerListOfANewGameByMailTakesClicksAndTheWheel) {
  box_.WriteArtwork("ART/");
  std::string config = LocalUserRecord("ALPHA");
  for (const char* name : {"BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT"}) {
    config += test::PlayerRecordBytes(name);
  }
  for (const char* name : {"HOMEBBS", "FARBBS"}) {
    BbsFields bbs;
    bbs.kind = 'E';
    bbs.name = name;
    bbs.format = "QWK";
    bbs.cColumn = "123";
    config += BbsRecord(bbs);
  }
  box_.WriteDriveFile("KETH/KETH-CFG.DAT", config);
  const std::string inbound = test::InRecordBytes("NEW GAME", "ALPHA", "HEADER");
  const std::vector<std::string> args = {"C:\\ART\\"};
  box_.WriteDriveFile("KETH/KETH-IN.DAT", inbound);
  const e2e::RunResult typed = Typed(
      "<Down><Down><Down><Enter><Down><Enter> <Up><Up><Right><Right> <Up><Right> <Esc>", args);
  const std::string typedInbound = box_.ReadDriveFile("KETH/KETH-IN.DAT");

  box_.WriteDriveFile("KETH/KETH-IN.DAT", inbound);
  e2e::RunOptions options;
  options.args = args;
  WindowGame game(server_, box_, options);
  ASSERT_TRUE(game.Opened());
  const auto row = [](int first, int r, int column) {
    return PagePoint{8 * (column - 1) + 4, 14 * (first + r - 2) + 7};
  };
  const auto highlighted = [](int textRow, int column) {
    return [=](const Screen& s) { return e2e::TextColourAt(s, textRow, column) == 14; };
  };
  ASSERT_TRUE(game.WaitFor(Shows(5, 26, "Select A Player For New Game")));
  ASSERT_TRUE(game.Click(row(8, 2, 30)));
  ASSERT_TRUE(game.WaitFor(highlighted(9, 28)));  // row 2: CHARLIE
  ASSERT_TRUE(game.Tool().Wheel(row(8, 2, 30), game.Picture(), -2));
  ASSERT_TRUE(game.WaitFor(highlighted(11, 28)));  // row 4: ECHO
  ASSERT_TRUE(game.Click(row(8, 4, 30), 2));
  ASSERT_TRUE(game.WaitFor(Shows(4, 20, "Select Local or National(Inter) BBS names")));
  ASSERT_TRUE(game.Click(row(7, 2, 20), 2));
  ASSERT_TRUE(game.WaitFor(Shows(22, 3, "ALPHA Please make your move.")));
  ASSERT_TRUE(game.Click(Named("C3", 1)));
  ASSERT_TRUE(game.WaitFor(ChoosingTo));
  ASSERT_TRUE(game.Click(Named("D4", 1)));
  ASSERT_TRUE(game.WaitFor(Confirming));
  ASSERT_TRUE(game.Tool().Key("Escape"));  // ends the run: no reply
  const e2e::RunResult clicked = game.End();
  EXPECT_EQ(clicked.status, 0) << clicked.err;
  ASSERT_TRUE(typed.screen && clicked.screen);
  EXPECT_EQ(e2e::FirstDifference(*clicked.screen, *typed.screen), "");
  EXPECT_EQ(box_.ReadDriveFile("KETH/KETH-IN.DAT"), typedInbound) << "the BBS chosen";
  EXPECT_NE(typedInbound, inbound);
  EXPECT_FALSE(box_.DriveFileExists("KETH/KETH-OUT.DAT"));
}

// ---- Against the computer ----

// The computer's move shows in the window as a person's: its turn's question, the
// question after TO with its name, then the person's turn. Esc while it plays offers the
// person resignation; the window can be resized meanwhile; taken away, the run ends.
class WindowComputer : public WindowPointer {
 protected:
  // The game against the computer at `level` in the window, its tables kept in the sandbox.
  e2e::RunOptions Against(int level, const std::string& keys) {
    box_.WriteArtwork();
    e2e::RunOptions options;
    options.keys = keys;
    options.args = {"--computer=" + std::to_string(level)};
    options.env = {{"XDG_DATA_HOME", box_.Path("data").string()}};
    return options;
  }
};

// The computer's name is long: its questions go on to the prompt's second line.
ScreenTest ComputerAsks(const std::string& name, bool confirming) {
  return [name, confirming](const Screen& s) {
    const std::string second = TrimRight(e2e::ScreenText(s, 23, 3, 49));
    return Prompt(s).rfind(name + " , select which piece", 0) == 0 &&
           (confirming ? second.rfind("to move, or", 0) == 0 : second == "to move.");
  };
}

TEST_F(WindowComputer, ItsMoveShowsAsAPersonsAfterAMoveByClicks) {
  WindowGame game(server_, box_, Against(1, "ANN<Enter>"));
  ASSERT_TRUE(game.Opened());
  ASSERT_TRUE(game.WaitFor(TurnOf("ANN")));
  ASSERT_TRUE(game.Click(Named("G3", 1)));
  ASSERT_TRUE(game.WaitFor(ChoosingTo));
  ASSERT_TRUE(game.Click(Named("F4", 1)));
  ASSERT_TRUE(game.WaitFor(Confirming));
  ASSERT_TRUE(game.Click(kPromptBox));
  ASSERT_TRUE(game.WaitFor(ComputerAsks("COMPUTER LEVEL ONE", false)));
  ASSERT_TRUE(game.WaitFor(ComputerAsks("COMPUTER LEVEL ONE", true)));
  ASSERT_TRUE(game.WaitFor(TurnOf("ANN")));
  ASSERT_TRUE(game.Tool().Key("Escape"));
  const e2e::RunResult run = game.End();
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(WindowComputer, EscWhileItPlaysOffersResignationAndTheWindowResizes) {
  WindowGame game(server_, box_, Against(6, "ANN<Enter> G3F4"));
  ASSERT_TRUE(game.Opened());
  ASSERT_TRUE(game.WaitFor(ComputerAsks("COMPUTER LEVEL SIX", false)));
  ASSERT_TRUE(game.Tool().Resize(1280, 960));
  ASSERT_TRUE(game.Tool().Key("Escape"));
  ASSERT_TRUE(game.WaitFor(Shows(22, 3, "Do you want to resign (Y)?")));
  EXPECT_TRUE(test::WaitUntil([&] { return game.Picture().w == 1280; }));
  ASSERT_TRUE(game.Tool().Key("y"));
  ASSERT_TRUE(game.WaitFor(Shows(22, 3, "Another game (y/N)")));
  ASSERT_TRUE(game.Tool().Key("n"));
  const e2e::RunResult run = game.End();
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(WindowComputer, TakenAwayWhileItPlaysTheRunEnds) {
  WindowGame game(server_, box_, Against(6, "ANN<Enter> G3F4"));
  ASSERT_TRUE(game.Opened());
  ASSERT_TRUE(game.WaitFor(ComputerAsks("COMPUTER LEVEL SIX", false)));
  ASSERT_TRUE(game.Tool().Run({"windowclose", std::to_string(game.Id())}));
  const e2e::RunResult run = game.End();
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace keth
