// The check of a received move on messages the game wrote itself: every message of a whole
// game, resignations and a first message pass with the move they made; a table of
// tampered copies is refused with the fault named in the game's terms.
#include "check/move_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "keth-mail/played_game.h"
#include "support/message_examples.h"
#include "support/screen_text.h"

namespace keth::mail {
namespace {

using test::EditedBoard;
using test::RunReply;
using test::SquareEdit;
using test::WholeGame;
using test::WithLine;

// The message a station sent last before message `index` of the whole game (none for the
// first), and the user of the station that receives message `index`.
std::optional<std::string> SentBefore(std::size_t index) {
  if (index == 0) return std::nullopt;
  return WholeGame().at(index - 1).text;
}
std::string ReceiverOf(std::size_t index) {
  return test::OpponentOf(index);
}

TEST(CheckReceivedMove, AcceptsEveryMessageOfAWholeGame) {
  const std::vector<RunReply>& game = WholeGame();
  ASSERT_EQ(game.size(), test::WholeGameMoves().size());
  for (std::size_t i = 0; i < game.size(); ++i) {
    SCOPED_TRACE("move " + std::to_string(i + 1) + " " + test::WholeGameMoves()[i]);
    const MoveCheckResult result = CheckReceivedMove(SentBefore(i), game[i].text, ReceiverOf(i));
    EXPECT_TRUE(result.ok) << (result.problems.empty() ? "" : result.problems.front());
    ASSERT_TRUE(result.move.has_value());
    std::string hops = test::WholeGameMoves()[i];
    std::string squares;  // the squares of the move as typed, "B4D6+D6F8" -> B4 D6 F8
    for (std::size_t k = 0; k < hops.size(); k += 5) {
      if (k == 0) squares += hops.substr(0, 2);
      squares += hops.substr(k + 2, 2);
    }
    std::string made;
    for (const std::string& s : result.move->squares) made += s;
    EXPECT_EQ(made, squares);
    EXPECT_EQ(result.move->player, i % 2 == 0 ? 1 : 2);
    const bool last = i + 1 == game.size();
    EXPECT_EQ(result.move->kind, last ? MoveKind::LastPiece : MoveKind::Move);
    EXPECT_FALSE(result.noLegalMove);
  }
}

TEST(CheckReceivedMove, ReportsTheMoveMadeWithItsCaptures) {
  // Move 7: ALPHA's man takes twice and is crowned on F8.
  const MoveCheckResult result = CheckReceivedMove(SentBefore(6), WholeGame()[6].text, "BRAVO");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.move->text, "B4xD6xF8");
  EXPECT_EQ(result.move->captured, (std::vector<std::string>{"C5", "E7"}));
  EXPECT_FALSE(result.move->kingStoppedOnFarRow);
  // Move 17: ALPHA's king takes onto F8, where it could take on, and its move ends there.
  const MoveCheckResult king = CheckReceivedMove(SentBefore(16), WholeGame()[16].text, "BRAVO");
  ASSERT_TRUE(king.ok);
  EXPECT_EQ(king.move->text, "F4xH6xF8");
  EXPECT_TRUE(king.move->kingStoppedOnFarRow);
  // Move 1: a plain step.
  const MoveCheckResult first = CheckReceivedMove(std::nullopt, WholeGame()[0].text, "BRAVO");
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.move->text, "G3-F4");
  EXPECT_TRUE(first.move->captured.empty());
}

TEST(CheckReceivedMove, AcceptsResignationsAsTheGameWritesThem) {
  // BRAVO resigns instead of the fourth move; ALPHA resigns in the middle of move 7.
  const std::vector<RunReply> early = test::PlayGame(4, test::ResignKeys());
  ASSERT_EQ(early.size(), 4u);
  EXPECT_EQ(early[3].status, 'R');
  MoveCheckResult result = CheckReceivedMove(early[2].text, early[3].text, "ALPHA");
  EXPECT_TRUE(result.ok) << (result.problems.empty() ? "" : result.problems.front());
  ASSERT_TRUE(result.move.has_value());
  EXPECT_EQ(result.move->kind, MoveKind::Resignation);
  EXPECT_EQ(result.move->player, 2);
  EXPECT_TRUE(result.move->squares.empty());

  // ALPHA resigns before the first move: the starting position, no counter yet.
  const std::vector<RunReply> atOnce = test::PlayGame(1, "\r" + test::ResignKeys());
  ASSERT_EQ(atOnce.size(), 1u);
  EXPECT_EQ(atOnce[0].status, 'R');
  result = CheckReceivedMove(std::nullopt, atOnce[0].text, "BRAVO");
  EXPECT_TRUE(result.ok) << (result.problems.empty() ? "" : result.problems.front());
  ASSERT_TRUE(result.move.has_value());
  EXPECT_EQ(result.move->kind, MoveKind::Resignation);
  EXPECT_EQ(result.move->player, 1);

  const std::vector<RunReply> midway = test::PlayGame(7, test::ResignKeys("B4D6"));
  ASSERT_EQ(midway.size(), 7u);
  EXPECT_EQ(midway[6].status, 'R');
  result = CheckReceivedMove(midway[5].text, midway[6].text, "BRAVO");
  EXPECT_TRUE(result.ok) << (result.problems.empty() ? "" : result.problems.front());
  ASSERT_TRUE(result.move.has_value());
  EXPECT_EQ(result.move->kind, MoveKind::Resignation);
  EXPECT_EQ(result.move->text, "B4xD6");
}

// A tampered copy of message `index` of the whole game, received by its addressee.
struct TamperCase {
  const char* name;
  std::size_t index;
  std::string (*tamper)(const std::string& text);
  const char* problem;  // the first problem begins with this
};

// Message sides: ALPHA's moves (even indices) are written from BRAVO's side (2),
// BRAVO's from ALPHA's (1). Player one's pieces are "2", player two's "1".
const TamperCase kTamperCases[] = {
    {"PieceAdded", 1,
     [](const std::string& t) {
       return EditedBoard(t, 1, {{"D4", '1', ' '}});
     },
     "a man of BRAVO's appeared on D4"},
    {"ReceiversPieceAdded", 1,
     [](const std::string& t) {
       return EditedBoard(t, 1, {{"D4", '2', ' '}});
     },
     "a man of ALPHA's appeared on D4"},
    {"ForcedCaptureIgnored", 3,
     // BRAVO stepped H6-G5 instead of taking ALPHA's man on D6.
     [](const std::string& t) {
       return EditedBoard(t, 1,
                          {{"E7", '1', ' '},
                           {"C5", ' ', ' '},
                           {"D6", '2', ' '},
                           {"H6", ' ', ' '},
                           {"G5", '1', ' '}});
     },
     "BRAVO had to capture on D6"},
    {"TwoMovesInOne", 1,
     [](const std::string& t) {
       return EditedBoard(t, 1, {{"H6", ' ', ' '}, {"G5", '1', ' '}});
     },
     "two moves were made"},
    {"CounterReplayed", 1, [](const std::string& t) { return WithLine(t, 5, "1"); },
     "the move counter is 1, the last move sent was 1"},
    {"CounterSkipped", 1, [](const std::string& t) { return WithLine(t, 5, "7"); },
     "the move counter is 7, the last move sent was 1"},
    {"AnotherGamesIdentifier", 1,
     [](const std::string& t) { return WithLine(t, 4, "09.15.00.4711"); },
     "the game identifier is \"09.15.00.4711\""},
    {"ChangedHeader", 1, [](const std::string& t) { return WithLine(t, 1, "GAME 8"); },
     "header line 1 is \"GAME 8\", the message sent had \"GAME 7\""},
    {"ChangedDate", 1, [](const std::string& t) { return WithLine(t, 3, "01-01-99"); },
     "the game's date is \"01-01-99\""},
    {"WrongPlayers", 1, [](const std::string& t) { return WithLine(t, 17, "CHARLIE"); },
     "the players are ALPHA and CHARLIE, the game sent was between ALPHA and BRAVO"},
    {"PartialCaptureSequence", 6,
     // ALPHA's man stopped on D6 after the first of its two captures.
     [](const std::string& t) {
       return EditedBoard(t, 2, {{"F8", ' ', ' '}, {"D6", '2', ' '}, {"E7", '1', ' '}});
     },
     "the capture sequence stopped early: the man on D6 had to take again on E7"},
    {"ManMovedBackwards", 5,
     // Instead of F8-E7, BRAVO's man went back from C5 to D6.
     [](const std::string& t) {
       return EditedBoard(t, 1,
                          {{"F8", '1', ' '}, {"E7", ' ', ' '}, {"C5", ' ', ' '}, {"D6", '1', ' '}});
     },
     "a man moved backwards: from C5 to D6"},
    {"KingAppeared", 1,
     [](const std::string& t) {
       return EditedBoard(t, 1, {{"E5", '1', '1'}});
     },
     "a king appeared on E5"},
    {"PieceDisappeared", 1,
     [](const std::string& t) {
       return EditedBoard(t, 1, {{"A3", ' ', ' '}});
     },
     "ALPHA's man on A3 was taken without being jumped"},
    {"NoMove", 1,
     [](const std::string& t) {
       return EditedBoard(t, 1, {{"E5", ' ', ' '}, {"D6", '1', ' '}});
     },
     "no move was made"},
    {"StatusLookOnly", 1, [](const std::string& t) { return WithLine(t, 6, "M"); },
     "the status is \"M\""},
    {"NoBoard", 1, [](const std::string& t) { return WithLine(t, 19, "W"); },
     "the message has no board"},
    {"LastMoveRecordChanged", 1,
     [](const std::string& t) { return WithLine(t, 147, "LASTMOVE=3142"); },
     "the last move recorded is \"LASTMOVE=3142\""},
};

class TamperedMessage : public testing::TestWithParam<TamperCase> {};

TEST_P(TamperedMessage, IsRefusedWithTheFaultNamed) {
  const TamperCase& c = GetParam();
  const std::string genuine = WholeGame().at(c.index).text;
  ASSERT_TRUE(CheckReceivedMove(SentBefore(c.index), genuine, ReceiverOf(c.index)).ok);
  const MoveCheckResult result =
      CheckReceivedMove(SentBefore(c.index), c.tamper(genuine), ReceiverOf(c.index));
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.move.has_value());
  ASSERT_FALSE(result.problems.empty());
  EXPECT_EQ(result.problems.front().substr(0, std::string(c.problem).size()), c.problem)
      << "all problems:\n"
      << testing::PrintToString(result.problems);
}

INSTANTIATE_TEST_SUITE_P(Tampering, TamperedMessage, testing::ValuesIn(kTamperCases),
                         [](const auto& info) { return std::string(info.param.name); });

// BRAVO's resignation at its second turn, as the game wrote it, and tampered copies
// (written from BRAVO's side, 2).
TEST(CheckReceivedMove, RefusesEndsOfTheGameThatDoNotHold) {
  const std::vector<RunReply> early = test::PlayGame(4, test::ResignKeys());
  ASSERT_EQ(early.size(), 4u);
  const struct {
    const char* name;
    std::string text;
    const char* problem;
  } cases[] = {
      {"counter advanced", WithLine(early[3].text, 5, "4"),
       "the move counter is 4, a message that ends the game repeats the last one sent, 3"},
      {"a whole move, pieces left",
       EditedBoard(early[3].text, 2, {{"E7", ' ', ' '}, {"D6", ' ', ' '}, {"C5", '1', ' '}}),
       "BRAVO made a whole move (E7xC5) and ended the game, but ALPHA still has pieces"},
      {"a piece added", EditedBoard(early[3].text, 2, {{"D4", '1', ' '}}),
       "a man of BRAVO's appeared on D4"},
      {"a hop recorded that was not made", WithLine(early[3].text, 147, "LASTMOVE=2314"),
       "the last move recorded is \"LASTMOVE=2314\", but no hop was made"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MoveCheckResult result = CheckReceivedMove(early[2].text, c.text, "ALPHA");
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_EQ(result.problems.front().substr(0, std::string(c.problem).size()), c.problem)
        << testing::PrintToString(result.problems);
  }
}

TEST(CheckReceivedMove, FirstMessageMustComeFromPlayerOneWithCounterOne) {
  const std::string first = WholeGame()[0].text;
  MoveCheckResult result = CheckReceivedMove(std::nullopt, first, "ALPHA");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.problems.front(),
            "ALPHA is player one, who starts the game: the first message of a game comes from "
            "player one's station");
  result = CheckReceivedMove(std::nullopt, WithLine(first, 5, "2"), "BRAVO");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.problems.front(), "the move counter is 2, the first message of a game has 1");
  result = CheckReceivedMove(std::nullopt, first, "CHARLIE");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.problems.front(), "\"CHARLIE\" is not one of the players (ALPHA and BRAVO)");
}

TEST(CheckReceivedMove, NothingFollowsTheEndOfTheGame) {
  const std::vector<RunReply>& game = WholeGame();
  const MoveCheckResult result = CheckReceivedMove(game.back().text, game[1].text, "ALPHA");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.problems.front().substr(0, 41), "the game ended with the message sent last");
}

// A message of the game's writer for a position of our own: ALPHA to BRAVO (P, move 9),
// the grids already turned to BRAVO's side.
std::string MessageToBravo(const BoardState& playerOneSide) {
  MessageParts parts = test::WorkedExampleParts();  // ALPHA to BRAVO, P, last move 6152
  parts.header1 = "GAME 7";
  parts.header2 = "LEAGUE";
  parts.gameDate = "07-03-26";
  parts.gameId = "14.05.33.12";
  parts.moveCounter = "9";
  BoardState board = playerOneSide;
  TurnBoard(board);
  parts.pieces = board.PieceGrid;
  parts.kings = board.KingGrid;
  return BuildMessageText(parts);
}

TEST(CheckReceivedMove, SaysWhenTheReceiverIsLeftWithoutAMove) {
  // ALPHA's man on A1 can take BRAVO's man on B2 while C3 is free; BRAVO's D4-C3 blocks it.
  const BoardState sent = test::MakePosition({"........", "........", "........", "........",
                                              "...1....", "........", ".1......", "2......."},
                                             test::kNoKings);
  const std::string toBravo = MessageToBravo(sent);
  EXPECT_EQ(NoLegalMoveNotice(toBravo), "");
  const test::RunReply reply =
      test::PlayStationRun("BRAVO", "ALPHA", toBravo, test::TurnKeys("D4C3"));
  ASSERT_TRUE(reply.written);
  const MoveCheckResult result = CheckReceivedMove(toBravo, reply.text, "ALPHA");
  ASSERT_TRUE(result.ok) << result.problems.front();
  EXPECT_EQ(result.move->text, "D4-C3");
  EXPECT_TRUE(result.noLegalMove);
  EXPECT_EQ(result.noLegalMoveNotice, "no legal move: ALPHA can only resign");
  EXPECT_EQ(NoLegalMoveNotice(reply.text), "no legal move: ALPHA can only resign");
}

TEST(ReadMessagePosition, TurnsEveryMessageToPlayerOnesSide) {
  // After move 1 (G3-F4, sent to BRAVO) and move 2 (D6-E5, sent to ALPHA).
  const MessagePosition first = ReadMessagePosition(WholeGame()[0].text);
  EXPECT_EQ(first.status, "P");
  EXPECT_EQ(first.sender, 1);
  EXPECT_EQ(first.toMove, 2);
  EXPECT_EQ(first.players[1], "ALPHA");
  const GridSquare f4 = TypedSquare('F', '4', 1);
  const GridSquare g3 = TypedSquare('G', '3', 1);
  EXPECT_EQ(Square(first.board.PieceGrid, f4.row, f4.column), '2');
  EXPECT_EQ(Square(first.board.PieceGrid, g3.row, g3.column), ' ');
  const MessagePosition second = ReadMessagePosition(WholeGame()[1].text);
  EXPECT_EQ(second.sender, 2);
  EXPECT_EQ(second.toMove, 1);
  const GridSquare e5 = TypedSquare('E', '5', 1);
  EXPECT_EQ(Square(second.board.PieceGrid, e5.row, e5.column), '1');
  // The end: ALPHA took the last piece; the board is written from ALPHA's side.
  const MessagePosition end = ReadMessagePosition(WholeGame().back().text);
  EXPECT_EQ(end.status, "R");
  EXPECT_EQ(end.sender, 1);
  EXPECT_EQ(end.toMove, 0);
  const GridSquare b4 = TypedSquare('B', '4', 1);
  EXPECT_EQ(Square(end.board.PieceGrid, b4.row, b4.column), '2');
  EXPECT_EQ(NoLegalMoveNotice(WholeGame().back().text), "");
}

}  // namespace
}  // namespace keth::mail
