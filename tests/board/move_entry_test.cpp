// Tests of move entry driven by scripted keys: typed square names, the cursor keys with
// Space and Enter, refusals, Esc and resignation, capture sequences and the cursor blink.
#include "board/move_entry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "machine/platform_error.h"
#include "rules/board_model.h"
#include "rules/rules.h"
#include "support/case_name.h"
#include "support/screen_text.h"

namespace keth {
namespace {

using test::BoardGame;
using test::CellInk;
using test::kNoKings;
using test::MakePosition;
using test::ReadCells;
using test::ScriptedHost;
using Keys = std::vector<std::string>;

// Extended presumably differs from a plain key of the same number. The numbers are PC keyboard
// scan codes, and 72, 80, 75 and 77 are also the codes of the capitals H, P, K and M.
// AfterSmallLetterScanCodes builds on that overlap.
const std::string kUp = ScriptedHost::Extended(72);
const std::string kDown = ScriptedHost::Extended(80);
const std::string kLeft = ScriptedHost::Extended(75);
const std::string kRight = ScriptedHost::Extended(77);
const std::string kHome = ScriptedHost::Extended(71);
const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kBack = "\b";
const std::string kSpace = " ";

// The extended keys with scan codes 97..122 (Ctrl-F4..F10, Alt-F1..F10 and the like)
// followed by `keys`.
Keys AfterSmallLetterScanCodes(const Keys& keys) {
  Keys all;
  // The range is that of the letters a to z. An upper-casing step that subtracts 32 from an
  // extended key would turn 104 into 72 (Up), 107 into 75 (Left), 109 into 77 (Right) and 112 into
  // 80 (Down), and the cursor would wander before the real keys arrive.
  for (int code = 97; code <= 122; ++code) all.push_back(ScriptedHost::Extended(code));
  all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

const std::string kResign = "Do you want to resign (Y)?  <Enter> to continue.";
const std::string kSelectAlice =
    "Alice , select which piece you want to move, or press <Enter> to submit move.";
// Written as one sentence because Texts() gives a prompt as a single string. On the screen it
// takes two lines, whose break PromptsAreYellow checks.
const std::string kChooseBoth =
    "You must select a FROM and TO position, this is done by pressing <SPACE> on required "
    "square.";
const std::string kAnother = "You are able to take another of the opponents pieces.";

// Player two's king on (3, 6) and player one's man on (8, 1).
BoardState PlayerTwoKing() {
  // The first grid holds the pieces and the second marks the kings, with the same digit on a
  // king's square. '2' is player one's and '1' is player two's, and turning the board keeps the
  // digits. The fifth dot of row 3 is followed by the '1', which puts it in column 6.
  return MakePosition({"........", "........", ".....1..", "........", "........", "........",
                       "........", "2......."},
                      {"........", "........", ".....1..", "........", "........", "........",
                       "........", "........"});
}

// Player one's man on (6, 1) can take (5, 2) and then (3, 4); another man on (8, 7).
BoardState DoubleJump() {
  // The first capture lands on (4, 3) and the second on (2, 5), short of row 1, so no crowning
  // interferes with the sequence. The man on (8, 7) is there to be tried as a wrong piece between
  // the hops.
  return MakePosition({"........", "........", "...1....", "........", ".1......", "2.......",
                       "........", "......2."},
                      kNoKings);
}

// Player one's man on (3, 2) captures onto row 1, where as a king it could take (2, 5).
BoardState Crowning() {
  // The man jumps (2, 3) and lands on (1, 4). From there a king could jump (2, 5) to (3, 6), so
  // the position tells whether crowning ends the move or the sequence runs on.
  return MakePosition({"........", "..1.1...", ".2......", "........", "........", "........",
                       "........", "........"},
                      kNoKings);
}

// The position after a plain step, turned for the next player, built square by square.
BoardState AfterStep(BoardState board, int fromRow, int fromCol, int toRow, int toCol) {
  // The board is a copy, so the caller's position stays as it was. The piece has to be copied
  // before its old square is blanked. An emptied square is ' ' in the piece grid but '0' in the
  // king grid, and the tests compare whole grids, so the two marks can't be exchanged.
  Square(board.PieceGrid, toRow, toCol) = Square(board.PieceGrid, fromRow, fromCol);
  Square(board.PieceGrid, fromRow, fromCol) = ' ';
  // A king mark already on the target square is kept. Otherwise the mover's own mark goes along
  // with it, which is how the king of PlayerTwoKing stays a king on (4, 5).
  if (!HoldsPiece(Square(board.KingGrid, toRow, toCol))) {
    Square(board.KingGrid, toRow, toCol) = Square(board.KingGrid, fromRow, fromCol);
  }
  Square(board.KingGrid, fromRow, fromCol) = '0';
  // Turning comes last because the four coordinates are those of the side that moved. Turning
  // takes (r, c) to (9 - r, 9 - c), so a man that stepped to (5, 4) ends on (4, 5).
  TurnBoard(board);
  return board;
}

// Fixture for the tests: keys are queued on the host first, then EnterMove runs on the game and
// reads them, and the test looks at the move state, the recorded prompts and sounds, and the page.
// GoogleTest builds a new fixture for each test, so no keys or board carry over.
class MoveEntry : public testing::Test {
 protected:
  // Queues the keys without running anything, one string per key. The whole script, answers to
  // prompts included, has to be queued before EnterMove is called.
  void Type(const Keys& keys) {
    for (const std::string& k : keys) t.host.Key(k);
  }
  // Runs EnterMove until the scripted keys are used up and it waits for another.
  void RunUntilKeysEnd(const Keys& keys) {
    Type(keys);
    // Patience is the number of passes without a key that the host allows before it throws. With 0
    // the wait ends at once, while the cursor box is still lit (see Blink), so BoxColour reads the
    // colour of the box and not its dark phase.
    t.host.patience = 0;
    // The throw is also the proof that the move is still open: had EnterMove accepted a move or a
    // resignation and returned, this expectation would fail.
    EXPECT_THROW(EnterMove(t.game, 0), ScriptedHost::KeysEnded);
  }
  int At(int x, int y) const { return t.machine.Pixel(x, y); }
  // The colour of the top-left corner of the cursor box around a square.
  int BoxColour(int row, int column) const { return At(30 * column + 50, 29 * row + 15); }
  int Beeps() const {
    int n = 0;
    // The comparison counts as 1 or 0, so the sum is the number of beeps among all sounds played.
    for (const Sound& s : t.host.played) n += s.kind == Sound::Kind::Beep;
    return n;
  }
  BoardGame t;
};

// One scripted move that must succeed. The keys include those that answer prompts, often "x", and
// the prompts are the full list expected, in order. The last move is four digits, from row and
// column to row and column, as the mover sees the board.
struct EntryCase {
  const char* name;
  int player;
  Keys keys;
  std::vector<std::string> prompts;
  const char* lastMove;
  BoardState (*position)() = nullptr;  // instead of the starting position
};

class CompletedMoves : public MoveEntry, public testing::WithParamInterface<EntryCase> {};

TEST_P(CompletedMoves, SubmitTheHopAndTurnTheBoard) {
  const EntryCase& c = GetParam();
  t.game.flow.CurrentPlayer = c.player;
  if (c.player == 2) TurnBoard(t.game.board);
  // Replaces the board after the turn above, so a position given here is used as written and must
  // already be laid out as the current player sees it.
  if (c.position != nullptr) t.game.board = c.position();
  // EnterMove changes and turns the board in place, so the position has to be saved first to work
  // out the expected one.
  const BoardState before = t.game.board;
  Type(c.keys);
  EnterMove(t.game, 0);
  EXPECT_EQ(t.host.Texts(), c.prompts);
  EXPECT_EQ(t.game.move.LastMoveText, c.lastMove);
  EXPECT_EQ(t.game.move.MoveStatus, "OK");
  EXPECT_EQ(t.game.move.ResignMark, "");
  const std::string& m = t.game.move.LastMoveText;
  // The digits are indexed just below, so a text of another length has to stop the test here.
  // "6354" is read as (6, 3) to (5, 4).
  ASSERT_EQ(m.size(), 4u);
  const BoardState expected = AfterStep(before, m[0] - '0', m[1] - '0', m[2] - '0', m[3] - '0');
  EXPECT_EQ(t.game.board.PieceGrid, expected.PieceGrid);
  EXPECT_EQ(t.game.board.KingGrid, expected.KingGrid);
  const MoveState& mv = t.game.move;
  // After a completed move FROM, TO and the cursor are all back on the corner (8, 1), ready for
  // the next player.
  EXPECT_EQ(
      std::vector<int>({mv.FromRow, mv.FromCol, mv.ToRow, mv.ToCol, mv.CursorRow, mv.CursorCol}),
      std::vector<int>({8, 1, 8, 1, 8, 1}));
  // An ignored key must still be taken from the queue, and the move must end exactly on the last
  // key of the script.
  EXPECT_EQ(t.host.keys.size(), 0u);
}

// For player one a letter counts columns from the left and the digit is 9 minus the row, so C3 is
// (6, 3). Player two reads from the other side: C3 is (3, 6). With the arrows, two Ups go from (8,
// 1) to (6, 1), Space fixes FROM, Up and Right reach (5, 2), and Space fixes TO and asks the
// question. Enter as the answer submits at once, while "x" just closes it. After that the arrows
// move FROM again: two Rights give (6, 3) with TO unchanged, hence "6352".
INSTANTIATE_TEST_SUITE_P(
    Keys, CompletedMoves,
    testing::Values(
        EntryCase{"TypedC3D4", 1, {"C", "3", "D", "4"}, {}, "6354"},
        EntryCase{"TypedInSmallLetters", 1, {"c", "3", "d", "4"}, {}, "6354"},
        EntryCase{"DigitFirstIgnored", 1, {"3", "C", "3", "D", "4"}, {}, "6354"},
        EntryCase{"LetterAfterLetterIgnored", 1, {"C", "D", "3", "D", "4"}, {}, "6354"},
        EntryCase{"DigitOutOfRangeIgnored", 1, {"C", "9", "0", "3", "I", "D", "4"}, {}, "6354"},
        EntryCase{"BackspaceTakesBack", 1, {"C", "3", "E", kBack, "D", "4"}, {}, "6354"},
        EntryCase{"BackspaceOnNothingIgnored", 1, {kBack, "C", "3", "D", "4"}, {}, "6354"},
        EntryCase{
            "PlayerTwoTypedOnAKingPosition", 2, {"C", "3", "D", "4"}, {}, "3645", PlayerTwoKing},
        EntryCase{"PlayerTwoTypedOtherSidesSquareFirst",
                  2,
                  {"C", "3", "D", "4", "x", "H", "6", "G", "5"},
                  {"You must select your own colour."},
                  "6152"},
        EntryCase{"ArrowsSpaceSpaceEnter",
                  1,
                  {kUp, kUp, kSpace, kUp, kRight, kSpace, kEnter},
                  {kSelectAlice},
                  "6152"},
        EntryCase{"QuestionAnsweredThenEnter",
                  1,
                  {kUp, kUp, kSpace, kUp, kRight, kSpace, "x", kEnter},
                  {kSelectAlice},
                  "6152"},
        EntryCase{"OtherExtendedKeysIgnored",
                  1,
                  {kHome, kUp, kUp, kSpace, kUp, kRight, kSpace, kEnter},
                  {kSelectAlice},
                  "6152"},
        // In capitals these scan codes would be Up, Left, Right and Down.
        EntryCase{"ScanCodesOfSmallLettersIgnored",
                  1,
                  AfterSmallLetterScanCodes({kUp, kUp, kSpace, kUp, kRight, kSpace, kEnter}),
                  {kSelectAlice},
                  "6152"},
        EntryCase{"ArrowsAtTheEdgeDoNothing",
                  1,
                  {kDown, kLeft, kUp, kUp, kSpace, kUp, kRight, kSpace, kEnter},
                  {kSelectAlice},
                  "6152"},
        EntryCase{"ArrowsMoveFromAgainAfterTo",
                  1,
                  {kUp, kUp, kSpace, kUp, kRight, kSpace, "x", kRight, kRight, kEnter},
                  {kSelectAlice},
                  "6352"},
        EntryCase{"EscNotYesThenTyped", 1, {kEsc, "n", "C", "3", "D", "4"}, {kResign}, "6354"},
        EntryCase{"EscAnsweredByEnterSubmits",
                  1,
                  {kUp, kUp, kSpace, kUp, kRight, kSpace, "x", kEsc, kEnter},
                  {kSelectAlice, kResign},
                  "6152"},
        EntryCase{"EscAnsweredBySpaceActsAsSpace",
                  1,
                  {kUp, kUp, kEsc, kSpace, kUp, kRight, kSpace, kEnter},
                  {kResign, kSelectAlice},
                  "6152"},
        EntryCase{"EscAnsweredByBackspaceTakesBack",
                  1,
                  {"D", kEsc, kBack, "C", "3", "D", "4"},
                  {kResign},
                  "6354"},
        EntryCase{"EnterBeforeBothChosenKeepsFrom",
                  1,
                  {kUp, kUp, kEnter, "x", kSpace, kUp, kRight, kSpace, kEnter},
                  {kChooseBoth, kSelectAlice},
                  "6152"},
        EntryCase{"RefusedThenTyped",
                  1,
                  {"C", "3", "C", "4", "x", "C", "3", "D", "4"},
                  {"You have chosen an invalid square to land on."},
                  "6354"},
        EntryCase{"SameSquareTwiceRefused",
                  1,
                  {kUp, kUp, kSpace, kSpace, kEnter, "x", "C", "3", "D", "4"},
                  {kSelectAlice, "You have chosen an invalid square to land on."},
                  "6354"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(MoveEntry, QuestionAfterToUsesTheNameOfPlayerTwo) {
  t.game.flow.CurrentPlayer = 2;
  // Once turned, player two's men also stand at the bottom, so the same arrow keys give the same
  // "6152" as for player one. What differs is the name in the question.
  TurnBoard(t.game.board);
  Type({kUp, kUp, kSpace, kUp, kRight, kSpace, kEnter});
  EnterMove(t.game, 0);
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({"Bob , select which piece you want to "
                                                      "move, or press <Enter> to submit move."}));
  EXPECT_EQ(t.game.move.LastMoveText, "6152");
}

TEST_F(MoveEntry, PromptsAreYellow) {
  // Esc asks about resigning and "n" declines. Enter with nothing chosen then brings the long
  // explanation, which "x" closes, so exactly two prompts are recorded.
  RunUntilKeysEnd({kEsc, "n", kEnter, "x"});
  ASSERT_EQ(t.host.prompts.size(), 2u);
  EXPECT_EQ(t.host.prompts[0].colour, 14);
  EXPECT_EQ(t.host.prompts[1].colour, 14);
  EXPECT_EQ(t.host.prompts[1].first, "You must select a FROM and TO position, this is");
  EXPECT_EQ(t.host.prompts[1].second, "done by pressing <SPACE> on required square.");
}

TEST_F(MoveEntry, RefusalResetsTheSelectionToTheCorner) {
  const BoardState before = t.game.board;
  // FROM is fixed on (6, 3) and TO on (4, 3), two rows straight up, which is refused. The last "x"
  // closes the refusal, and the state is read at the wait that follows.
  RunUntilKeysEnd({kUp, kUp, kRight, kRight, kSpace, kUp, kUp, kSpace, kEnter, "x"});
  EXPECT_EQ(t.host.Texts(),
            std::vector<std::string>({kSelectAlice, "You can not move more than one square."}));
  const MoveState& mv = t.game.move;
  EXPECT_EQ(
      std::vector<int>({mv.FromRow, mv.FromCol, mv.ToRow, mv.ToCol, mv.CursorRow, mv.CursorCol}),
      std::vector<int>({8, 1, 8, 1, 8, 1}));
  EXPECT_EQ(mv.MoveStatus, "");
  EXPECT_EQ(t.game.board.PieceGrid, before.PieceGrid);
  EXPECT_EQ(t.game.board.KingGrid, before.KingGrid);
  EXPECT_EQ(BoxColour(8, 1), 10);  // own man under the cursor
  EXPECT_EQ(BoxColour(6, 3), 0);
  const Page& page = t.machine.page(0);
  // The letters and numbers stand seven columns apart, at 55, 62, 69 and 76. Both names read A1,
  // which is the corner (8, 1) for player one.
  EXPECT_EQ(ReadCells(page, 14, 55, 22), "A      1      A      1");
}

TEST_F(MoveEntry, ResignWithYKeepsTheBoardUnturned) {
  const BoardState before = t.game.board;
  // Leftovers of an earlier move. EnterMove does not clear them on entry, so a resignation before
  // any attempt hands them back unchanged, and a caller has to look at ResignMark to tell it from
  // a completed move.
  t.game.move.MoveStatus = "OK";
  t.game.move.LastMoveText = "3645";
  Type({kUp, kEsc, "y"});
  EnterMove(t.game, 0);
  EXPECT_EQ(t.game.move.ResignMark, "R");
  EXPECT_EQ(t.game.move.MoveStatus, "OK");
  EXPECT_EQ(t.game.move.LastMoveText, "3645");
  EXPECT_EQ(t.game.board.PieceGrid, before.PieceGrid);
  EXPECT_EQ(t.game.board.KingGrid, before.KingGrid);
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({kResign}));
  EXPECT_EQ(BoxColour(7, 1), 0);  // the box was erased for the question
}

TEST_F(MoveEntry, ResignAfterARefusalLeavesMoveStatusEmpty) {
  t.game.move.MoveStatus = "OK";
  // C3 to C4 is refused first, and that attempt empties the status. Unlike in the test above, the
  // earlier "OK" is gone when the resignation returns.
  Type({"C", "3", "C", "4", "x", kEsc, "Y"});
  EnterMove(t.game, 0);
  EXPECT_EQ(t.game.move.ResignMark, "R");
  EXPECT_EQ(t.game.move.MoveStatus, "");
  EXPECT_EQ(t.host.Texts(),
            std::vector<std::string>({"You have chosen an invalid square to land on.", kResign}));
}

TEST_F(MoveEntry, EscAnsweredByALetterDoesNotTypeIt) {
  const BoardState before = t.game.board;
  // The "C" is used up as the answer to the question. The "3" then has no letter before it and is
  // ignored, so "D" and "4" become the first square name and no move is complete.
  RunUntilKeysEnd({kEsc, "C", "3", "D", "4"});
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({kResign}));
  EXPECT_EQ(t.game.move.LastMoveText, "");
  EXPECT_EQ(t.game.board.PieceGrid, before.PieceGrid);
  const Page& page = t.machine.page(0);
  EXPECT_EQ(ReadCells(page, 21, 47, 3), "D 4");
  EXPECT_EQ(ReadCells(page, 22, 47, 3), "   ");
}

TEST_F(MoveEntry, EscAnsweredByEnterBeforeBothChosenExplains) {
  // Enter does more than decline here: it is carried out as Enter, and with no squares chosen that
  // brings the explanation as a second prompt.
  RunUntilKeysEnd({kEsc, kEnter, "x"});
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({kResign, kChooseBoth}));
}

TEST_F(MoveEntry, EscAtTheQuestionEndsTheProgram) {
  Type({kEsc, kEsc});
  // The second Esc leaves EnterMove by an exception, not by a return, so code that calls it must
  // be ready to unwind.
  EXPECT_THROW(EnterMove(t.game, 0), ProgramEnd);
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({kResign}));
}

TEST_F(MoveEntry, AnswerOtherThanYesClearsAnEarlierResignMark) {
  t.game.move.ResignMark = "R";
  // The "n" is the answer under test. The two Escs after it are there to end the run, since no
  // move is ever completed.
  Type({kEsc, "n", kEsc, kEsc});
  EXPECT_THROW(EnterMove(t.game, 0), ProgramEnd);
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({kResign, kResign}));
  EXPECT_EQ(t.game.move.ResignMark, "");
}

TEST_F(MoveEntry, CaptureSequenceAsksForTheNextHopWithTheSamePiece) {
  t.game.board = DoubleJump();
  Type({"A", "3", "C", "5", "x",  // (6, 1) takes (5, 2)
        "G", "1", "H", "2", "x",  // another piece: refused
        kEnter, "x",              // the same hop again: still refused, nothing was reset
        "C", "5", "E", "7"});     // (4, 3) takes (3, 4)
  EnterMove(t.game, 0);
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({kAnother, kChainRefusal, kChainRefusal}));
  // Three prompts come up but a single beep sounds: the two refusals and the final hop are silent.
  EXPECT_EQ(Beeps(), 1);
  // The text holds just the last hop, (4, 3) to (2, 5). The first one, (6, 1) to (4, 3), has been
  // overwritten.
  EXPECT_EQ(t.game.move.LastMoveText, "4325");
  EXPECT_EQ(t.game.move.MoveStatus, "OK");
  // Turned for player two: the man from (2, 5) is on (7, 4), the other on (1, 2).
  for (int row = 1; row <= 8; ++row) {
    const char* expected = row == 7 ? "   2    " : row == 1 ? " 2      " : "        ";
    EXPECT_EQ(t.game.board.PieceGrid[row], expected) << row;
  }
  // Between the hops the board was drawn with the first capture carried out.
  const Page& between = t.host.prompts[0].page;
  // The man has landed on (4, 3) in player one's colour 12. The jumped square (5, 2) and the start
  // (6, 1) show the empty colour 8, and the man still to be taken on (3, 4) shows player two's 14.
  EXPECT_EQ(test::PagePixel(between, 30 * 3 + 65, 29 * 4 + 30), 12);
  EXPECT_EQ(test::PagePixel(between, 30 * 2 + 65, 29 * 5 + 30), 8);
  EXPECT_EQ(test::PagePixel(between, 30 * 1 + 65, 29 * 6 + 30), 8);
  EXPECT_EQ(test::PagePixel(between, 30 * 4 + 65, 29 * 3 + 30), 14);
}

TEST_F(MoveEntry, CaptureSequenceStartsOnTheLandedSquare) {
  t.game.board = DoubleJump();
  RunUntilKeysEnd({"A", "3", "C", "5", "x"});
  const MoveState& mv = t.game.move;
  // After the first hop the selection starts on the landed square instead of the usual corner (8,
  // 1), so the player can go on at once. The status stays empty because the move is not finished.
  EXPECT_EQ(std::vector<int>({mv.FromRow, mv.FromCol, mv.CursorRow, mv.CursorCol}),
            std::vector<int>({4, 3, 4, 3}));
  EXPECT_EQ(mv.MoveStatus, "");
  EXPECT_EQ(BoxColour(4, 3), 10);
  EXPECT_EQ(ReadCells(t.machine.page(0), 14, 55, 8), "C      5");
}

TEST_F(MoveEntry, CaptureSequenceContinuesWithTheArrowKeys) {
  t.game.board = DoubleJump();
  // Space fixes FROM without any arrow key, since the cursor already waits on (4, 3). Two Ups and
  // two Rights then reach (2, 5).
  Type({"A", "3", "C", "5", "x", kSpace, kUp, kUp, kRight, kRight, kSpace, kEnter});
  EnterMove(t.game, 0);
  EXPECT_EQ(t.game.move.LastMoveText, "4325");
  EXPECT_EQ(t.host.Texts(), std::vector<std::string>({kAnother, kSelectAlice}));
}

TEST_F(MoveEntry, RefusalDuringASequenceResetsFromAndTheChainCheckRefusesIt) {
  t.game.board = DoubleJump();
  // The two kinds of refusal differ. An invalid square puts the selection back on (8, 1), even in
  // the middle of a sequence, while the chain refusal resets nothing. Choosing (8, 1) twice would
  // normally be an invalid square too, as in SameSquareTwiceRefused, so the answer here shows that
  // the chain check comes first.
  Type({"A", "3", "C", "5", "x",              // first capture
        kSpace, kUp, kRight, kSpace, kEnter,  // onto the man on (3, 4): refused
        "x", kSpace, kSpace, kEnter,          // FROM is back on (8, 1): not the landed square
        "x", "C", "5", "E", "7"});
  EnterMove(t.game, 0);
  EXPECT_EQ(t.game.move.LastMoveText, "4325");
  EXPECT_EQ(t.host.Texts(),
            std::vector<std::string>({kAnother, kSelectAlice,
                                      "You have chosen an invalid square to land on.", kSelectAlice,
                                      kChainRefusal}));
}

TEST_F(MoveEntry, ResigningDuringASequenceKeepsTheHopsMade) {
  t.game.board = DoubleJump();
  Type({"A", "3", "C", "5", "x", kEsc, "Y"});
  EnterMove(t.game, 0);
  EXPECT_EQ(t.game.move.ResignMark, "R");
  EXPECT_EQ(t.game.move.MoveStatus, "");
  // The squares are read without turning: a resignation leaves the board as the mover sees it,
  // with the first capture carried out and the second man still on (3, 4).
  EXPECT_EQ(Square(t.game.board.PieceGrid, 4, 3), '2');
  EXPECT_EQ(Square(t.game.board.PieceGrid, 5, 2), ' ');
  EXPECT_EQ(Square(t.game.board.PieceGrid, 6, 1), ' ');
  EXPECT_EQ(Square(t.game.board.PieceGrid, 3, 4), '1');
}

TEST_F(MoveEntry, CaptureOntoRowOneCrownsAndEndsTheMove) {
  t.game.board = Crowning();
  Type({"B", "6", "D", "8"});
  EnterMove(t.game, 0);
  // No prompt and no beep means that the sequence was not offered, although a king on (1, 4) would
  // have another capture.
  EXPECT_TRUE(t.host.prompts.empty());
  EXPECT_EQ(Beeps(), 0);
  EXPECT_EQ(t.game.move.LastMoveText, "3214");
  // Turned: the new king stands on (8, 5), the man it did not take on (7, 4).
  EXPECT_EQ(Square(t.game.board.PieceGrid, 8, 5), '2');
  EXPECT_EQ(Square(t.game.board.KingGrid, 8, 5), '2');
  EXPECT_EQ(Square(t.game.board.PieceGrid, 7, 4), '1');
  // The captured man stood on (2, 3), which is (7, 6) once the board is turned.
  EXPECT_EQ(Square(t.game.board.PieceGrid, 7, 6), ' ');
}

// Expected colours for the step from (6, 3) to (5, 4). With the flag at 0 both centres stay 0
// because nothing is drawn there. With 1 they show player one's man (12) and an emptied square
// (8).
struct RedrawCase {
  int redraw;
  int landed;  // colour at the centre of (5, 4) afterwards
  int left;    // colour at the centre of (6, 3)
};

class RedrawAfterMove : public MoveEntry, public testing::WithParamInterface<RedrawCase> {};

TEST_P(RedrawAfterMove, DrawsTheMoveBeforeTheTurnOnlyWhenAsked) {
  const RedrawCase& c = GetParam();
  Type({"C", "3", "D", "4"});
  EnterMove(t.game, c.redraw);
  // The centre is that of (5, 4) as the mover sees it. A drawing made after the turn would show
  // the man on (4, 5) instead.
  EXPECT_EQ(At(30 * 4 + 65, 29 * 5 + 30), c.landed);
  EXPECT_EQ(At(30 * 3 + 65, 29 * 6 + 30), c.left);
}

INSTANTIATE_TEST_SUITE_P(Flags, RedrawAfterMove,
                         testing::Values(RedrawCase{0, 0, 0}, RedrawCase{1, 12, 8}),
                         [](const auto& info) {
                           return "Redraw" + std::to_string(info.param.redraw);
                         });

struct BlinkCase {
  long passes;
  int colour;
};

class Blink : public MoveEntry, public testing::WithParamInterface<BlinkCase> {};

// Patience sets how many passes without a key go by before the host ends the wait, so the page is
// caught at that exact moment. The blink repeats every 200 passes: dark from 1 to 101, lit from
// 102 to 200, dark again from 201.
TEST_P(Blink, DarkForOneHundredAndOnePassesThenLitForNinetyNine) {
  t.host.patience = GetParam().passes;
  EXPECT_THROW(EnterMove(t.game, 0), ScriptedHost::KeysEnded);
  EXPECT_EQ(BoxColour(8, 1), GetParam().colour);
  EXPECT_EQ(At(30 * 1 + 79, 29 * 8 + 44), GetParam().colour);  // the opposite corner
}

// The values sit on both sides of each change: 0 and 1, 101 and 102, 200 and 201, 301 and 302. A
// count that is off by one fails at least one of them.
INSTANTIATE_TEST_SUITE_P(Passes, Blink,
                         testing::Values(BlinkCase{0, 10}, BlinkCase{1, 0}, BlinkCase{100, 0},
                                         BlinkCase{101, 0}, BlinkCase{102, 10}, BlinkCase{150, 10},
                                         BlinkCase{200, 10}, BlinkCase{201, 0}, BlinkCase{301, 0},
                                         BlinkCase{302, 10}),
                         [](const auto& info) {
                           return "Passes" + std::to_string(info.param.passes);
                         });

// State of the screen after some keys, with the move still open. The name being chosen is shown in
// 15 and the other in 8, so the pair 15, 8 changes to 8, 15 once FROM is fixed and back again once
// TO is fixed.
struct CursorCase {
  const char* name;
  int player;
  Keys keys;
  int row, column;    // the cursor afterwards
  int colour;         // of its box
  const char* names;  // row 14 from column 55: FROM letter, number, TO letter, number
  int fromColour;
  int toColour;
};

class CursorAndNames : public MoveEntry, public testing::WithParamInterface<CursorCase> {};

TEST_P(CursorAndNames, BoxAndSquareNames) {
  const CursorCase& c = GetParam();
  t.game.flow.CurrentPlayer = c.player;
  if (c.player == 2) TurnBoard(t.game.board);
  RunUntilKeysEnd(c.keys);
  EXPECT_EQ(t.game.move.CursorRow, c.row);
  EXPECT_EQ(t.game.move.CursorCol, c.column);
  EXPECT_EQ(BoxColour(c.row, c.column), c.colour);
  EXPECT_EQ(At(30 * c.column + 79, 29 * c.row + 44), c.colour);
  const Page& page = t.machine.page(0);
  const std::string names = ReadCells(page, 14, 55, 22);
  // The empty string in front makes this a joining of text; adding the characters by themselves
  // would sum their codes.
  EXPECT_EQ(std::string() + names[0] + names[7] + names[14] + names[21], c.names);
  // The three gaps of six cells between the characters must be blank, so nothing of an earlier
  // name may be left there.
  EXPECT_EQ(names.substr(1, 6) + names.substr(8, 6) + names.substr(15, 6), std::string(18, ' '));
  EXPECT_EQ(CellInk(page, 14, 55), c.fromColour);
  EXPECT_EQ(CellInk(page, 14, 62), c.fromColour);
  EXPECT_EQ(CellInk(page, 14, 69), c.toColour);
  EXPECT_EQ(CellInk(page, 14, 76), c.toColour);
}

// The box is 10 on the player's own man and otherwise 12 for player one or 14 for player two.
// After the early Enter the cursor returns to (8, 1) while FROM stays, and both then move in step:
// with FROM on (6, 1), one Up gives the cursor (7, 1) and FROM (5, 1), named A4. In the last case
// FROM is on row 1, so the same Up would take it to row 0, and both go back to (8, 1).
INSTANTIATE_TEST_SUITE_P(
    Keys, CursorAndNames,
    testing::Values(
        CursorCase{"StartOnOwnMan", 1, {}, 8, 1, 10, "A1A1", 15, 8},
        CursorCase{"LightSquare", 1, {kUp}, 7, 1, 12, "A2A1", 15, 8},
        CursorCase{"RightLightSquare", 1, {kRight}, 8, 2, 12, "B1A1", 15, 8},
        CursorCase{"OtherSidesMan", 1, {kUp, kUp, kUp, kUp, kUp, kUp}, 2, 1, 12, "A7A1", 15, 8},
        CursorCase{"TopRightCorner",
                   1,
                   {kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kUp,
                    kUp,    kUp,    kUp,    kUp,    kUp,    kUp,    kUp,    kUp,    kDown,  kUp},
                   1,
                   8,
                   12,
                   "H8A1",
                   15,
                   8},
        CursorCase{"PlayerTwoOwnMan", 2, {}, 8, 1, 10, "H8H8", 15, 8},
        CursorCase{"PlayerTwoLightSquare", 2, {kUp}, 7, 1, 14, "H7H8", 15, 8},
        CursorCase{"FromFixed", 1, {kUp, kUp, kSpace}, 6, 1, 10, "A3A3", 8, 15},
        CursorCase{"ToMoving", 1, {kUp, kUp, kSpace, kUp, kRight}, 5, 2, 12, "A3B4", 8, 15},
        CursorCase{"ToFixedCursorBackOnFrom",
                   1,
                   {kUp, kUp, kSpace, kUp, kRight, kSpace, "x"},
                   6,
                   1,
                   10,
                   "A3B4",
                   15,
                   8},
        CursorCase{"EnterBeforeBothChosen", 1, {kUp, kUp, kEnter, "x"}, 8, 1, 10, "A3A1", 15, 8},
        CursorCase{"FromFollowsAfterEnterMessage",
                   1,
                   {kUp, kUp, kEnter, "x", kUp},
                   7,
                   1,
                   12,
                   "A4A1",
                   15,
                   8},
        CursorCase{"FromLeavesTheBoardAndIsReset",
                   1,
                   {kUp, kUp, kUp, kUp, kUp, kUp, kUp, kEnter, "x", kUp},
                   8,
                   1,
                   10,
                   "A1A1",
                   15,
                   8}),
    [](const testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

// Typed squares as they should appear: the first name on text row 21 and the second on row 22,
// each as letter, gap and digit in columns 47 to 49.
struct TypedCase {
  Keys keys;
  const char* row21;
  const char* row22;
};

TEST_F(MoveEntry, TypedNamesAreShownInYellow) {
  const TypedCase cases[] = {{{}, "   ", "   "},
                             {{"C"}, "C  ", "   "},
                             {{"C", "3"}, "C 3", "   "},
                             {{"C", "3", "D"}, "C 3", "D  "},
                             {{"C", "3", "D", kBack}, "C 3", "   "},
                             {{"C", "3", kBack}, "C  ", "   "},
                             {{"C", "3", "C", "4", "x"}, "   ", "   "}};
  for (const TypedCase& c : cases) {
    // Each case needs its own game, because typed keys, the selection and the drawn page would
    // otherwise carry over from the case before.
    BoardGame fresh;
    for (const std::string& k : c.keys) fresh.host.Key(k);
    fresh.host.patience = 0;
    fresh.machine.FillBox(360, 280, 400, 310, 3);  // something for the blanks to wipe out
    EXPECT_THROW(EnterMove(fresh.game, 0), ScriptedHost::KeysEnded);
    const Page& page = fresh.machine.page(0);
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
    EXPECT_EQ(ReadCells(page, 21, 47, 1) + ReadCells(page, 21, 49, 1) + ReadCells(page, 22, 47, 1) +
                  ReadCells(page, 22, 49, 1),
              std::string() + c.row21[0] + c.row21[2] + c.row22[0] + c.row22[2]);
    // A blank cell has no ink to read, so the colour is checked just where a letter is expected.
    if (c.row21[0] != ' ') {
      EXPECT_EQ(CellInk(page, 21, 47), 14);
    }
    if (c.row22[0] != ' ') {
      EXPECT_EQ(CellInk(page, 22, 47), 14);
    }
    EXPECT_EQ(ReadCells(page, 21, 48, 1) + ReadCells(page, 22, 48, 1), "  ");
  }
}

}  // namespace
}  // namespace keth
