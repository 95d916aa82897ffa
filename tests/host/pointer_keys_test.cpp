// The pointer turned into keys, against the real game on a virtual clock: a whole local
// game by clicks and drags, FROM taken back, the question after TO answered by clicks,
// clicks that must do nothing (Y/N questions, the opponent's pieces), the player and BBS
// lists by clicks, double clicks and the wheel, a new game by mail; and the pointer's
// shape over what a click would act on.
#include "host/sdl/pointer_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/new_mail_game.h"
#include "players/config_records.h"
#include "players/player_list.h"
#include "rules/board_model.h"
#include "support/case_name.h"
#include "support/message_examples.h"
#include "support/station_support.h"
#include "support/test_host.h"
#include "support/whole_game.h"
#include "pointer_rig.h"

namespace keth {
namespace {

using test::PointerRig;
using test::SquarePoint;

constexpr PagePoint kPromptBox{200, 310};
constexpr PagePoint kRightPanel{560, 200};  // neither board nor box

// The square a player names (the letter and digit along the board's edges as that
// player sees them).
PagePoint Named(const std::string& name, int player) {
  const GridSquare square = TypedSquare(name[0], name[1], player);
  return SquarePoint(square.row, square.column);
}

std::vector<std::string> Hops(const std::string& move) {
  std::vector<std::string> hops;
  for (std::size_t i = 0; i < move.size(); i += 5) hops.push_back(move.substr(i, 4));
  return hops;
}

// The whole game typed: each turn's question answered, the square names typed, each
// further hop after its message.
std::string WholeGameTyped() {
  std::string keys = "ANN\rBOB\r";
  for (const std::string& move : test::WholeGameMoves()) {
    keys += " ";
    for (std::size_t i = 0; i < move.size(); i += 5)
      keys += (i > 0 ? "\r" : "") + move.substr(i, 4);
  }
  return keys + "\r";  // "Game over"
}

// Every turn by the pointer, three ways in turn: a click on the piece answers the turn's
// question and chooses FROM, then TO and the box; a click beside the board answers it,
// then a drag and the box; or a drag answers it and moves the piece. Each further hop of
// a capture: a click on its message, FROM, TO, the box.
void PlayWholeGameByPointer(test::PointerHost& host) {
  host.Type("ANN\rBOB\r");
  const auto& moves = test::WholeGameMoves();
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const int player = static_cast<int>(i % 2) + 1;
    const std::vector<std::string> hops = Hops(moves[i]);
    for (std::size_t h = 0; h < hops.size(); ++h) {
      const PagePoint from = Named(hops[h].substr(0, 2), player);
      const PagePoint to = Named(hops[h].substr(2, 2), player);
      const int way = h > 0 ? 0 : static_cast<int>(i % 3);
      if (h > 0) host.Click(kPromptBox);  // "You are able to take another ..."
      if (way == 1) host.Click(kRightPanel);
      if (way == 2) {
        host.Drag(from, to);
      } else {
        host.Click(from);
        host.Click(to);
      }
      host.Click(kPromptBox);
    }
  }
  host.Click(SquarePoint(4, 4));  // "Game over, Player one wins."
}

TEST(PointerGame, AWholeLocalGameByClicksAndDragsEndsAsTheTypedOne) {
  PointerRig typed;
  typed.host.Type(WholeGameTyped());
  typed.host.Type("N");
  ASSERT_TRUE(typed.Run());

  PointerRig clicked;
  PlayWholeGameByPointer(clicked.host);
  // "Another game (y/N)": clicks answer nothing; only the typed N ends the program.
  clicked.host.Click(kPromptBox);
  clicked.host.Click(SquarePoint(5, 2));
  clicked.host.Click(kPromptBox, 2);
  clicked.host.Type("N");
  ASSERT_TRUE(clicked.Run());
  EXPECT_TRUE(clicked.host.Done());

  EXPECT_EQ(clicked.game.board.PieceGrid, typed.game.board.PieceGrid);
  EXPECT_EQ(clicked.game.board.KingGrid, typed.game.board.KingGrid);
  EXPECT_EQ(clicked.game.move.ResignMark, "R");
  const auto& keys = clicked.host.pointerKeys;
  for (const char* never : {"\x1b", "Y", "N", "y", "n"}) {
    EXPECT_EQ(std::count(keys.begin(), keys.end(), never), 0) << "a click typed " << never;
  }
  // The last three actions came at the question, which the clicks left as it was.
  const auto& screens = clicked.host.screens;
  ASSERT_GE(screens.size(), 4u);
  const auto last = screens.size() - 1;
  EXPECT_EQ(clicked.host.waits[last], WaitHint::Wait::Other);
  EXPECT_EQ(e2e::ScreenText(test::ScreenImage(screens[last]), 22, 3, 19), "Another game (y/N) ");
  EXPECT_EQ(screens[last - 2], screens[last]);
  EXPECT_EQ(screens[last - 1], screens[last]);
}

// The colour of the FROM square's name: white while FROM is being chosen, grey after.
int FromNameColour(const Page& page) {
  return e2e::TextColourAt(test::ScreenImage(page), 14, 55);
}

// The FROM and TO square names shown above the board's right edge.
std::string SquareNames(const Page& page) {
  const IndexedImage screen = test::ScreenImage(page);
  std::string names;
  for (int column : {55, 62, 69, 76}) names += e2e::ScreenText(screen, 14, column, 1);
  return names;
}

// The pixels where the prompt box is shown.
std::vector<std::uint8_t> BoxArea(const Page& page) {
  std::vector<std::uint8_t> area;
  for (int y = 283; y <= 334; ++y) {
    for (int x = 3; x <= 422; ++x) area.push_back(page[y * kScreenWidth + x]);
  }
  return area;
}

std::string PromptLine(const Page& page) {
  return e2e::ScreenText(test::ScreenImage(page), 22, 3, 49);
}

// The board after a typed local game that ends with Esc at the next question.
Grid TypedBoard(const std::string& keys) {
  PointerRig typed;
  typed.host.Type(keys + "\x1b");
  EXPECT_TRUE(typed.Run());
  return typed.game.board.PieceGrid;
}

TEST(PointerGame, ClickingFromAgainTakesTheSelectionBackWithoutABox) {
  PointerRig rig;
  rig.host.Type("ANN\rBOB\r");
  rig.host.Click(Named("C3", 1));  // answers the turn's question and chooses C3
  rig.host.Click(Named("C3", 1));  // takes it back
  rig.host.Click(Named("E3", 1));
  rig.host.Click(Named("F4", 1));
  rig.host.Click(kPromptBox);
  rig.host.Type("\x1b");  // at BOB's turn
  ASSERT_TRUE(rig.Run());
  const auto& screens = rig.host.screens;  // before each action: 8 keys, 5 clicks, Esc
  ASSERT_EQ(screens.size(), 14u);
  EXPECT_EQ(FromNameColour(screens[9]), 8) << "C3 chosen: TO is being chosen";
  EXPECT_EQ(FromNameColour(screens[10]), 15) << "taken back: FROM is being chosen";
  EXPECT_EQ(SquareNames(screens[10]).substr(0, 2), "C3");
  EXPECT_NE(BoxArea(screens[8]), BoxArea(screens[9])) << "the turn's question in its box";
  EXPECT_EQ(BoxArea(screens[10]), BoxArea(screens[9])) << "no box after taking back";
  EXPECT_EQ(rig.host.waits[10], WaitHint::Wait::MoveEntry);
  EXPECT_EQ(PromptLine(screens[12]).substr(0, 12), "ANN , select");
  EXPECT_EQ(rig.host.waits[12], WaitHint::Wait::MoveConfirm);
  EXPECT_EQ(PromptLine(screens[13]).substr(0, 12), "BOB , select");
  EXPECT_EQ(rig.game.board.PieceGrid, TypedBoard("ANN\rBOB\r E3F4"));
}

// At the question after TO: a click on another open square chooses TO again, one on
// another piece of the mover's chooses FROM again, one on FROM goes back to choosing
// FROM; only a click on the box submits.
TEST(PointerGame, TheQuestionAfterToIsAnsweredByClicks) {
  PointerRig rig;
  rig.host.Type("ANN\rBOB\r");
  rig.host.Click(kRightPanel);  // the turn's question
  rig.host.Drag(Named("C3", 1), Named("D4", 1));
  rig.host.Click(Named("B4", 1));  // TO again: C3 to B4
  rig.host.Click(Named("G3", 1));  // FROM again: G3
  rig.host.Click(Named("H4", 1));
  rig.host.Click(Named("G3", 1));  // back to choosing FROM, at G3
  rig.host.Click(Named("G3", 1));
  rig.host.Click(Named("F4", 1));
  rig.host.Click(kPromptBox);
  rig.host.Type("\x1b");  // at BOB's turn
  ASSERT_TRUE(rig.Run());
  using Wait = WaitHint::Wait;
  const std::vector<Wait> expected = {Wait::TurnQuestion, Wait::MoveEntry, Wait::MoveConfirm,
                                      Wait::MoveConfirm,  Wait::MoveEntry, Wait::MoveConfirm,
                                      Wait::MoveEntry,    Wait::MoveEntry, Wait::MoveConfirm,
                                      Wait::TurnQuestion};
  const auto& waits = rig.host.waits;
  ASSERT_EQ(waits.size(), 18u);  // 8 keys, 9 gestures, Esc
  EXPECT_EQ(std::vector<Wait>(waits.begin() + 8, waits.end()), expected);
  const auto& screens = rig.host.screens;
  EXPECT_EQ(FromNameColour(screens[14]), 15);
  EXPECT_EQ(SquareNames(screens[11]), "C3B4");
  EXPECT_EQ(SquareNames(screens[13]), "G3H4");
  EXPECT_EQ(SquareNames(screens[16]), "G3F4");
  EXPECT_EQ(rig.game.board.PieceGrid, TypedBoard("ANN\rBOB\r G3F4"));
}

// Enter before both squares are fixed puts the cursor back to row 8, column 1 alone; FROM
// moves with it from where it was. A click still chooses the square clicked.
TEST(PointerGame, AClickChoosesTheSquareAlsoWhenFromIsAwayFromTheCursor) {
  PointerRig rig;
  rig.host.Type("ANN\rBOB\r ");
  rig.host.Key(std::string("\0H", 2));
  rig.host.Key(std::string("\0H", 2));
  rig.host.Key(std::string("\0M", 2));  // FROM and the cursor on B3
  rig.host.Type("\r ");                 // the message, and the cursor alone on A1
  rig.host.Click(Named("E3", 1));
  rig.host.Click(Named("D4", 1));
  rig.host.Click(kPromptBox);
  rig.host.Type("\x1b");
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.game.board.PieceGrid, TypedBoard("ANN\rBOB\r E3D4"));
}

struct NothingCase {
  const char* name;
  std::vector<std::pair<PagePoint, PagePoint>> gestures;  // pressed, released
};

class ClicksThatDoNothing : public ::testing::TestWithParam<NothingCase> {};

// Gestures where nothing can be chosen type no key; then Esc, which a click never types,
// asks whether to resign, and gestures do not answer that either.
TEST_P(ClicksThatDoNothing, TypeNoKey) {
  PointerRig rig;
  rig.host.Type("ANN\rBOB\r ");
  for (const auto& [pressed, released] : GetParam().gestures) rig.host.Drag(pressed, released);
  rig.host.Type("\x1b");
  rig.host.Click(kPromptBox);
  rig.host.Click(Named("C3", 1));
  rig.host.Drag(Named("C3", 1), Named("D4", 1));
  rig.host.Type("\x1b");  // at the question, Esc ends the program
  ASSERT_TRUE(rig.Run());
  EXPECT_TRUE(rig.host.Done());
  EXPECT_TRUE(rig.host.pointerKeys.empty());
  EXPECT_EQ(rig.game.move.ResignMark, "");
  const auto& waits = rig.host.waits;
  for (std::size_t i = waits.size() - 4; i < waits.size(); ++i) {
    EXPECT_EQ(waits[i], WaitHint::Wait::Other) << "the resign question";
  }
  EXPECT_EQ(rig.game.board.PieceGrid, TypedBoard("ANN\rBOB\r"));
}

std::pair<PagePoint, PagePoint> At(PagePoint at) {
  return {at, at};
}

INSTANTIATE_TEST_SUITE_P(
    Places, ClicksThatDoNothing,
    ::testing::Values(NothingCase{"OpponentsPieces", {At(Named("D6", 1)), At(Named("H8", 1))}},
                      NothingCase{"EmptyDarkSquare", {At(Named("D4", 1))}},
                      NothingCase{"LightSquare", {At(Named("C4", 1))}},
                      NothingCase{"BesideTheBoard", {At(kRightPanel), At({5, 5}), At(kPromptBox)}},
                      NothingCase{"OffThePicture", {At(PagePoint{})}},
                      NothingCase{"DragOfAnOpponentsPiece", {{Named("D6", 1), Named("E5", 1)}}},
                      NothingCase{"DragFromAnEmptySquare", {{Named("D4", 1), Named("E5", 1)}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Lists ----

// The middle of a list's row on the page: text row firstTextRow + row - 1, text column.
PagePoint ListPoint(int firstTextRow, int row, int textColumn) {
  return {8 * (textColumn - 1) + 4, 14 * (firstTextRow + row - 2) + 7};
}
PagePoint PlayerRow(int row, int textColumn = 30) {
  return ListPoint(8, row, textColumn);
}

std::string Players(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += test::PlayerRecordBytes("PLAYER " + std::to_string(i));
  return bytes;
}

struct ListAction {
  enum class Kind { Click, DoubleClick, Wheel, Key } kind;
  PagePoint at{};
  int notches = 0;
  std::string key{};
};

ListAction Click(PagePoint at) {
  return {ListAction::Kind::Click, at};
}
ListAction DoubleClick(PagePoint at) {
  return {ListAction::Kind::DoubleClick, at};
}
ListAction Wheel(int notches) {
  return {ListAction::Kind::Wheel, {}, notches};
}
ListAction Key(std::string key) {
  return {ListAction::Kind::Key, {}, 0, std::move(key)};
}

void Act(test::PointerHost& host, const std::vector<ListAction>& actions) {
  for (const ListAction& a : actions) {
    switch (a.kind) {
      case ListAction::Kind::Click:
        host.Click(a.at);
        break;
      case ListAction::Kind::DoubleClick:
        host.Click(a.at, 1);
        host.Click(a.at, 2);
        break;
      case ListAction::Kind::Wheel:
        host.Wheel(a.notches);
        break;
      case ListAction::Kind::Key:
        host.Key(a.key);
        break;
    }
  }
}

struct PlayerListCase {
  const char* name;
  int players;
  std::vector<ListAction> actions;
  const char* chosen;  // "" for none yet: the test then presses Enter
};

class PlayerListByPointer : public ::testing::TestWithParam<PlayerListCase> {};

// A click highlights the row, a double click chooses it, the wheel moves the highlight
// and turns the pages; rows without an entry take no click.
TEST_P(PlayerListByPointer, ChoosesThePlayer) {
  PointerRig rig;
  rig.box.WriteDriveFile("KETH/KETH-CFG.DAT", Players(GetParam().players));
  Act(rig.host, GetParam().actions);
  const std::string name = SelectPlayer(rig.game, "          Enter Player 2's Name", 2);
  EXPECT_EQ(name, test::PlayerName(GetParam().chosen));
  EXPECT_TRUE(rig.host.Done());
  const auto& keys = rig.host.pointerKeys;
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "\x1b"), 0);
}

const std::string kEnterKey = "\r", kPageDownKey("\0Q", 2);

INSTANTIATE_TEST_SUITE_P(
    Lists, PlayerListByPointer,
    ::testing::Values(
        PlayerListCase{"DoubleClickOnRowThree", 5, {DoubleClick(PlayerRow(3))}, "PLAYER 3"},
        PlayerListCase{"ClickThenEnter", 5, {Click(PlayerRow(4)), Key(kEnterKey)}, "PLAYER 4"},
        PlayerListCase{"ClickUpAgain",
                       5,
                       {Click(PlayerRow(5)), Click(PlayerRow(2)), Key(kEnterKey)},
                       "PLAYER 2"},
        PlayerListCase{"OnTheRowNumber", 5, {DoubleClick(PlayerRow(2, 25))}, "PLAYER 2"},
        PlayerListCase{"BlankRowsTakeNoClick",
                       3,
                       {Click(PlayerRow(7)), DoubleClick(PlayerRow(9)), Key(kEnterKey)},
                       "PLAYER 1"},
        PlayerListCase{
            "RightOfTheNames", 5, {DoubleClick(PlayerRow(3, 60)), Key(kEnterKey)}, "PLAYER 1"},
        PlayerListCase{
            "OnTheCommands", 5, {DoubleClick(PlayerRow(12)), Key(kEnterKey)}, "PLAYER 1"},
        PlayerListCase{"WheelDownTurnsThePage", 23, {Wheel(-12), Key(kEnterKey)}, "PLAYER 13"},
        PlayerListCase{"WheelUpOntoTheLastRowOfThePageBefore",
                       23,
                       {Key(kPageDownKey), Wheel(1), Key(kEnterKey)},
                       "PLAYER 10"},
        PlayerListCase{"WheelStopsAtTheLastPlayer", 23, {Wheel(-40), Key(kEnterKey)}, "PLAYER 23"},
        PlayerListCase{"WheelStopsAtTheFirstPlayer", 5, {Wheel(3), Key(kEnterKey)}, "PLAYER 1"},
        PlayerListCase{"DoubleClickOnTheSecondPage",
                       23,
                       {Key(kPageDownKey), DoubleClick(PlayerRow(3))},
                       "PLAYER 13"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Bbses(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) {
    BbsFields f;
    f.kind = 'E';
    f.name = "BBS" + std::to_string(i);
    f.format = "QWK";
    f.cColumn = std::to_string(i);
    bytes += BbsRecord(f);
  }
  return bytes;
}

TEST(BbsListByPointer, TheWheelAndADoubleClickChoose) {
  PointerRig rig;
  rig.box.WriteDriveFile("KETH/KETH-CFG.DAT", Bbses(14));
  Act(rig.host, {Wheel(-10), DoubleClick(ListPoint(7, 3, 20))});
  EXPECT_EQ(SelectBbs(rig.game).substr(0, 8), "BBS13   ");
}

// ---- A new game by mail ----

// The player list, the BBS list, the move and its messages by the pointer; the question
// whether to send a note takes only a typed key. The reply is the one typed keys give.
TEST(PointerGame, ANewGameByMailByClicks) {
  const std::string config = LocalUserRecord("ALPHA") + Players(3) + Bbses(2);
  const std::string inbound = test::InRecordBytes("NEW GAME", "ALPHA", "HEADER");
  std::string replies[2];
  for (const bool byPointer : {false, true}) {
    PointerRig rig("C:\\ART\\");
    rig.box.WriteDriveFile("KETH/KETH-CFG.DAT", config);
    rig.box.WriteDriveFile("KETH/KETH-IN.DAT", inbound);
    if (byPointer) {
      Act(rig.host, {DoubleClick(PlayerRow(2)), DoubleClick(ListPoint(7, 2, 20)),
                     Click(kRightPanel), Click(Named("C3", 1)), Click(Named("D4", 1)),
                     Click(kPromptBox), Click(kPromptBox), Click(kPromptBox)});
    } else {
      Act(rig.host, {Key(std::string("\0P", 2)), Key(kEnterKey), Key(std::string("\0P", 2)),
                     Key(kEnterKey), Key(" "), Key("C"), Key("3"), Key("D"), Key("4"), Key(" ")});
    }
    rig.host.Type("N");  // no note
    ASSERT_TRUE(rig.Run());
    EXPECT_TRUE(rig.host.Done());
    replies[byPointer] = rig.box.ReadDriveFile("KETH/KETH-OUT.DAT");
    if (byPointer) {
      using Wait = WaitHint::Wait;
      const std::vector<Wait> expected = {
          Wait::List,         Wait::List,      Wait::List,      Wait::List,
          Wait::TurnQuestion, Wait::MoveEntry, Wait::MoveEntry, Wait::MoveConfirm,
          Wait::Message,      Wait::Other,     Wait::Other};  // the note question, twice
      EXPECT_EQ(rig.host.waits, expected);
    }
  }
  EXPECT_FALSE(replies[0].empty());
  EXPECT_EQ(replies[1], replies[0]);
}

// A message received by mail: a click on the speech bubble goes on as Enter does, and
// the turn's question follows.
TEST(PointerGame, AClickOnTheSpeechBubbleGoesOn) {
  Page screens[2];
  for (const bool byPointer : {false, true}) {
    PointerRig rig("C:\\ART\\");
    rig.box.WriteDriveFile("KETH/KETH-CFG.DAT",
                           LocalUserRecord("BRAVO") + test::PlayerRecordBytes("ALPHA"));
    rig.box.WriteDriveFile("KETH/KETH-IN.DAT",
                           test::InRecordBytes("MOVE", "ALPHA", test::WorkedExampleText()));
    if (byPointer) {
      rig.host.Click(kRightPanel);
    } else {
      rig.host.Key("\r");
    }
    rig.host.Key("\x1b");  // at the turn's question: ends the run without a reply
    ASSERT_TRUE(rig.Run());
    EXPECT_TRUE(rig.host.Done());
    EXPECT_FALSE(rig.box.DriveFileExists("KETH/KETH-OUT.DAT"));
    screens[byPointer] = rig.machine.page(0);
    if (byPointer) {
      EXPECT_EQ(rig.host.waits, (std::vector<WaitHint::Wait>{WaitHint::Wait::Message,
                                                             WaitHint::Wait::TurnQuestion}));
      EXPECT_EQ(rig.host.pointerKeys, std::vector<std::string>{"\r"});
    }
  }
  EXPECT_EQ(screens[1], screens[0]);
}

// ---- The rules of typing ----

WaitHint ChoosingFrom(int cursorRow, int cursorCol) {
  WaitHint hint;
  hint.wait = WaitHint::Wait::MoveEntry;
  hint.board = {80,        44,        30,        29,        cursorRow, cursorCol,
                cursorRow, cursorCol, cursorRow, cursorCol, 1};
  hint.board.ownPieces = BoardHint::Bit(6, 3);
  return hint;
}

// As keys typed before a prompt appeared do not answer it, a click made while another
// note was current is not carried out at all, not even later.
TEST(PointerTyping, AGestureMadeAtAnotherWaitIsDropped) {
  PointerKeys pointer;
  pointer.Release(kPromptBox, 1, 5);
  EXPECT_EQ(pointer.NextKey(MessageHint(), 6), "");
  EXPECT_EQ(pointer.NextKey(MessageHint(), 6), "");
  EXPECT_FALSE(pointer.Busy());
  pointer.Release(kPromptBox, 1, 6);
  EXPECT_EQ(pointer.NextKey(MessageHint('\r'), 6), "\r");
}

TEST(PointerTyping, TheKeyboardDropsAGestureUnderWay) {
  PointerKeys pointer;
  pointer.Release(SquarePoint(6, 3), 1, 1);
  EXPECT_EQ(pointer.NextKey(ChoosingFrom(8, 1), 1), std::string("\0H", 2));
  pointer.Drop();
  EXPECT_FALSE(pointer.Busy());
  EXPECT_EQ(pointer.NextKey(ChoosingFrom(7, 1), 2), "");
}

// The cursor does not follow (the program does not take the keys as move entry does):
// the gesture ends after kMostKeys keys instead of typing for ever.
TEST(PointerTyping, AGestureTheProgramDoesNotFollowIsGivenUp) {
  PointerKeys pointer;
  pointer.Release(SquarePoint(6, 3), 1, 1);
  int keys = 0;
  while (!pointer.NextKey(ChoosingFrom(8, 1), 1).empty() && keys <= PointerKeys::kMostKeys) ++keys;
  EXPECT_EQ(keys, PointerKeys::kMostKeys);
  EXPECT_FALSE(pointer.Busy());
}

// After the turn's question the gesture waits for move entry through a few waits without
// a note, not through many.
TEST(PointerTyping, AGestureWaitsThroughAFewPlainWaitsOnly) {
  for (const int plain : {PointerKeys::kMostPlainWaits, PointerKeys::kMostPlainWaits + 1}) {
    PointerKeys pointer;
    pointer.Release(SquarePoint(6, 3), 1, 1);
    EXPECT_EQ(pointer.NextKey(TurnQuestionHint(), 1), " ");
    for (int i = 0; i < plain; ++i) EXPECT_EQ(pointer.NextKey(WaitHint{}, 2), "");
    const std::string next = pointer.NextKey(ChoosingFrom(8, 1), 3);
    EXPECT_EQ(next, plain == PointerKeys::kMostPlainWaits ? std::string("\0H", 2) : "") << plain;
  }
}

// The wheel acts in lists only: elsewhere a turn of it types nothing, now or later.
TEST(PointerTyping, TheWheelActsInListsOnly) {
  PointerKeys pointer;
  for (const WaitHint& hint : {MessageHint(), ChoosingFrom(8, 1), TurnQuestionHint(), WaitHint{}}) {
    pointer.Wheel(-3, hint);
    EXPECT_EQ(pointer.NextKey(hint, 1), "");
    EXPECT_FALSE(pointer.Busy());
  }
}

// ---- The pointer's shape ----

WaitHint BoardWait(WaitHint::Wait wait, int phase) {
  WaitHint hint;
  hint.wait = wait;
  hint.box = {3, 283, 422, 334};
  hint.board = {80, 44, 30, 29};
  hint.board.phase = phase;
  hint.board.ownPieces = BoardHint::Bit(6, 3);
  hint.board.openSquares = BoardHint::Bit(5, 4);
  return hint;
}

WaitHint ListWait() {
  WaitHint hint;
  hint.wait = WaitHint::Wait::List;
  hint.list = {8, 24, 52, 1, 4, false, false};
  return hint;
}

struct ShapeCase {
  const char* name;
  WaitHint hint;
  PagePoint at;
  PointerShape shape;
};

class PointerShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PointerShapes, AHandWhereAClickActs) {
  EXPECT_EQ(PointerKeys::ShapeAt(GetParam().hint, GetParam().at), GetParam().shape);
}

using Wait = WaitHint::Wait;
constexpr PointerShape kHand = PointerShape::Hand, kArrow = PointerShape::Arrow;

INSTANTIATE_TEST_SUITE_P(
    Waits, PointerShapes,
    ::testing::Values(
        ShapeCase{"MessageAnywhere", MessageHint(), {600, 10}, kHand},
        ShapeCase{"MessageOffThePicture", MessageHint(), {}, kArrow},
        ShapeCase{"TurnQuestion", TurnQuestionHint(), SquarePoint(1, 1), kHand},
        ShapeCase{"YesNoQuestion", WaitHint{}, kPromptBox, kArrow},
        ShapeCase{"FromOnOwnPiece", BoardWait(Wait::MoveEntry, 1), SquarePoint(6, 3), kHand},
        ShapeCase{"FromOnOpenSquare", BoardWait(Wait::MoveEntry, 1), SquarePoint(5, 4), kArrow},
        ShapeCase{"ToOnOpenSquare", BoardWait(Wait::MoveEntry, 2), SquarePoint(5, 4), kHand},
        ShapeCase{"ToOnOwnPiece", BoardWait(Wait::MoveEntry, 2), SquarePoint(6, 3), kHand},
        ShapeCase{"ToOnAnotherSquare", BoardWait(Wait::MoveEntry, 2), SquarePoint(5, 5), kArrow},
        ShapeCase{"MoveEntryBox", BoardWait(Wait::MoveEntry, 1), kPromptBox, kArrow},
        ShapeCase{"ConfirmBox", BoardWait(Wait::MoveConfirm, 2), kPromptBox, kHand},
        ShapeCase{"ConfirmOpenSquare", BoardWait(Wait::MoveConfirm, 2), SquarePoint(5, 4), kHand},
        ShapeCase{"ListRow", ListWait(), PlayerRow(4), kHand},
        ShapeCase{"ListBlankRow", ListWait(), PlayerRow(5), kArrow},
        ShapeCase{"ListBesideTheRows", ListWait(), PlayerRow(2, 60), kArrow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keth
