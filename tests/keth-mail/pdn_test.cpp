// PDN export of games the game played itself: tags, square numbers, captures and results;
// the file read back and replayed hop by hop through the rules to the final position;
// and the strict reader's refusals.
#include "games/pdn.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "check/move_check.h"
#include "keth-mail/pdn_replay.h"
#include "keth-mail/played_game.h"
#include "message/received_message.h"
#include "rules/rules.h"

namespace keth::mail {
namespace {

using test::RunReply;

// The messages as a station keeps them: ALPHA's station sent the even ones.
std::vector<PdnMessage> AsKept(const std::vector<RunReply>& replies) {
  std::vector<PdnMessage> messages;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    messages.push_back(
        {replies[i].text, i % 2 == 0,
         "2026-03-0" + std::to_string(7 + i / 10) + " 14:0" + std::to_string(i % 10) + ":00"});
  }
  return messages;
}

// The text with its line ends as blanks, for looking up what may wrap.
std::string Flat(std::string text) {
  for (char& c : text) c = c == '\n' ? ' ' : c;
  return text;
}

TEST(ExportGamePdn, WritesTheWholeGameWithTagsNumbersAndResult) {
  const PdnExport out = ExportGamePdn(AsKept(test::WholeGame()));
  ASSERT_TRUE(out.ok) << out.error;
  const std::string head =
      "[Event \"GAME 7\"]\n"
      "[Site \"?\"]\n"
      "[Date \"2026.03.07\"]\n"
      "[Round \"-\"]\n"
      "[White \"BRAVO\"]\n"
      "[Black \"ALPHA\"]\n"
      "[Result \"0-1\"]\n"
      "[GameType \"21\"]\n"
      "\n"
      "1. 9-14 {Played by mail.";
  EXPECT_EQ(out.pdn.substr(0, head.size()), head);
  const std::string flat = Flat(out.pdn);
  EXPECT_NE(flat.find("a king that captures onto the far row ends its move there"),
            std::string::npos);
  // G3-F4 is 9-14, D6-E5 23-18; B4xD6xF8, ALPHA's fourth move, is 16x23x30.
  EXPECT_NE(flat.find("as a man that is crowned does. Game "), std::string::npos);
  EXPECT_NE(flat.find(". Sent 2026-03-07 14:00:00.} 23-18 {Received 2026-03-07 14:01:00.} 2. "),
            std::string::npos);
  EXPECT_NE(flat.find("4. 16x23x30 "), std::string::npos);
  // Move 17, F4xH6xF8: ALPHA's king could take on from F8, but ends its move there.
  EXPECT_NE(flat.find("9. 14x21x30 {The king ends its move on the far row here. Sent "
                      "2026-03-08 14:06:00.}"),
            std::string::npos);
  EXPECT_EQ(out.pdn.substr(out.pdn.size() - 5), " 0-1\n");
  for (std::size_t start = 0; start < out.pdn.size();) {
    const std::size_t end = out.pdn.find('\n', start);
    EXPECT_LE(end - start, 79u) << out.pdn.substr(start, end - start);
    start = end + 1;
  }
}

TEST(ExportGamePdn, ReadsBackAndReplaysToTheFinalPosition) {
  const std::vector<RunReply>& game = test::WholeGame();
  const PdnExport out = ExportGamePdn(AsKept(game));
  ASSERT_TRUE(out.ok) << out.error;
  std::string error;
  const std::optional<PdnGame> read = ReadPdn(out.pdn, error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(read->Tag("White"), "BRAVO");
  EXPECT_EQ(read->Tag("GameType"), "21");
  EXPECT_EQ(read->result, "0-1");
  ASSERT_EQ(read->moves.size(), game.size());
  EXPECT_TRUE(read->moves[6].capture);
  EXPECT_EQ(read->moves[6].squares, (std::vector<int>{16, 23, 30}));
  const BoardState replayed = Replay(*read);
  EXPECT_TRUE(SameCarriedPosition(replayed, ReadMessagePosition(game.back().text).board));
}

TEST(ExportGamePdn, ResignationsGiveTheOtherSideTheGame) {
  // BRAVO resigns at its second turn: White resigns, Black wins.
  const PdnExport bravo = ExportGamePdn(AsKept(test::PlayGame(4, test::ResignKeys())));
  ASSERT_TRUE(bravo.ok) << bravo.error;
  EXPECT_NE(bravo.pdn.find("[Result \"0-1\"]"), std::string::npos);
  EXPECT_NE(Flat(bravo.pdn).find("{BRAVO resigns. Received 2026-03-07 14:03:00.} 0-1"),
            std::string::npos);
  // ALPHA resigns after the first capture of B4xD6xF8.
  const PdnExport alpha = ExportGamePdn(AsKept(test::PlayGame(7, test::ResignKeys("B4D6"))));
  ASSERT_TRUE(alpha.ok) << alpha.error;
  EXPECT_NE(alpha.pdn.find("[Result \"1-0\"]"), std::string::npos);
  EXPECT_NE(Flat(alpha.pdn).find("{ALPHA resigns after 16x23, part of a capture sequence."),
            std::string::npos);
  std::string error;
  const std::optional<PdnGame> read = ReadPdn(alpha.pdn, error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(read->moves.size(), 6u);  // the part of a sequence is no move of its own
}

// Readers number the moves from the first move on: a comment before it makes some of them
// count one ply off. Every comment stands after a move (or a resignation, which is one).
TEST(ExportGamePdn, PutsNoCommentBeforeTheFirstMove) {
  const PdnExport out = ExportGamePdn(AsKept(test::WholeGame()));
  ASSERT_TRUE(out.ok) << out.error;
  const std::string movetext = out.pdn.substr(out.pdn.find("\n\n") + 2);
  EXPECT_EQ(movetext.substr(0, 8), "1. 9-14 ");
  for (std::size_t open = movetext.find('{'); open != std::string::npos;
       open = movetext.find('{', open + 1)) {
    const char before = movetext[movetext.find_last_not_of(" \n", open - 1)];
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(before))) << movetext.substr(0, open + 1);
  }
}

TEST(ExportGamePdn, LeavesEveryCommentOutWhenAsked) {
  const std::vector<RunReply>& game = test::WholeGame();
  const PdnExport out = ExportGamePdn(AsKept(game), false);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.pdn.find('{'), std::string::npos) << out.pdn;
  std::string error;
  const std::optional<PdnGame> read = ReadPdn(out.pdn, error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(read->moves.size(), game.size());
  EXPECT_TRUE(SameCarriedPosition(Replay(*read), ReadMessagePosition(game.back().text).board));
}

// keth-mail's own games carry the tool's name as header line 1: the Event is a title.
TEST(ExportGamePdn, NamesKethMailsOwnGamesCorrespondenceGames) {
  std::vector<PdnMessage> messages = AsKept(test::PlayGame(3));
  for (PdnMessage& message : messages) message.text = test::WithLine(message.text, 1, "KETH-MAIL");
  const PdnExport out = ExportGamePdn(messages);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.pdn.substr(0, 30), "[Event \"Correspondence game\"]\n");
}

TEST(ExportGamePdn, AGameInProgressHasNoResultYet) {
  std::vector<RunReply> replies(test::WholeGame().begin(), test::WholeGame().begin() + 5);
  const PdnExport out = ExportGamePdn(AsKept(replies));
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_NE(out.pdn.find("[Result \"*\"]"), std::string::npos);
  EXPECT_EQ(out.pdn.substr(out.pdn.size() - 3), " *\n");
}

TEST(ExportGamePdn, AMessageThatDoesNotFollowStopsTheExport) {
  std::vector<PdnMessage> messages = AsKept(test::WholeGame());
  messages[3].text = test::WithLine(messages[3].text, 5, "9");
  PdnExport out = ExportGamePdn(messages);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error,
            "message 4 (by BRAVO) does not follow: the move counter is 9, the last move sent was "
            "3");
  messages.erase(messages.begin() + 2);  // a message missing
  out = ExportGamePdn(messages);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error.substr(0, 37), "message 3 (by ALPHA) does not follow:");
  EXPECT_FALSE(ExportGamePdn({}).ok);
}

struct NumberCase {
  const char* name;
  int number;
};

TEST(PdnSquareNumber, NumbersTheDarkSquaresFromBlacksSide) {
  // Black (player one) starts on 1 to 12 and White on 21 to 32; Black's single corner A1
  // is 4 and White's, H8, 29; the double corners are 1, 5 and 28, 32.
  const NumberCase cases[] = {{"A1", 4},  {"G1", 1},  {"H2", 5},  {"C3", 11}, {"D4", 15},
                              {"A3", 12}, {"H6", 21}, {"H8", 29}, {"A7", 28}, {"B8", 32},
                              {"B1", 0},  {"I1", 0},  {"A9", 0},  {"A", 0},   {"a1", 0}};
  for (const NumberCase& c : cases) EXPECT_EQ(PdnSquareNumber(c.name), c.number) << c.name;
  for (int n = 1; n <= 32; ++n) {
    const GridSquare square = PlayerOneSquare(n);
    EXPECT_EQ(PdnSquareNumber(SquareName(square.row, square.column, 1)), n);
  }
  EXPECT_EQ(PlayerOneSquare(0).row, 0);
  EXPECT_EQ(PlayerOneSquare(33).row, 0);
}

struct BadPdnCase {
  const char* name;
  const char* text;
  const char* error;
};

const char* const kTags = "[Event \"E\"]\n[Result \"*\"]\n\n";

class BadPdn : public testing::TestWithParam<BadPdnCase> {};

TEST_P(BadPdn, IsRefusedWithWhatAndWhere) {
  std::string error;
  const std::string text = std::string(kTags) + GetParam().text;
  EXPECT_FALSE(ReadPdn(text, error).has_value());
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, BadPdn,
    testing::Values(
        BadPdnCase{"NoResult", "1. 11-15 23-19", "line 4, column 15: the game has no result"},
        BadPdnCase{"ResultDiffers", "1. 11-15 1-0",
                   "line 4, column 13: the result 1-0 is not the Result tag's \"*\""},
        BadPdnCase{"BadMove", "1. 11-  *", "line 4, column 4: \"11-\" is not a move"},
        BadPdnCase{"MixedSeparators", "1. 9x18-27 *",
                   "line 4, column 4: \"9x18-27\" is not a move"},
        BadPdnCase{"SquareOutOfRange", "1. 11-33 *", "line 4, column 4: \"11-33\" is not a move"},
        BadPdnCase{"StepWithThreeSquares", "1. 11-15-19 *",
                   "line 4, column 4: \"11-15-19\" is not a move"},
        BadPdnCase{"WrongMoveNumber", "2. 11-15 *",
                   "line 4, column 1: the move number 2. where 1. was expected"},
        BadPdnCase{"NumberBeforeWhitesMove", "1. 11-15 2. 23-19 *",
                   "line 4, column 10: the move number 2. where White's move was "
                   "expected"},
        BadPdnCase{"BlackMoveWithoutNumber", "11-15 *",
                   "line 4, column 1: Black's move \"11-15\" without its move number"},
        BadPdnCase{"OpenComment", "1. 11-15 {never closed *",
                   "line 4, column 10: a comment that does not end"},
        BadPdnCase{"TextAfterResult", "1. 11-15 * 23-19",
                   "line 4, column 12: text after the result"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPdn, ReadsTagsWithEscapesCommentsAndResult) {
  std::string error;
  const std::optional<PdnGame> game = ReadPdn(
      "[Event \"The \\\"big\\\" one\"]\n[Result \"1-0\"]\n\n{start} 1. 11-15 ; to the end\n"
      "23-19 {a comment} 2. 9x18x27 1-0 {after}\n",
      error);
  ASSERT_TRUE(game.has_value()) << error;
  EXPECT_EQ(game->Tag("Event"), "The \"big\" one");
  EXPECT_EQ(game->Tag("Missing"), "");
  ASSERT_EQ(game->moves.size(), 3u);
  EXPECT_EQ(game->moves[0].squares, (std::vector<int>{11, 15}));
  EXPECT_FALSE(game->moves[0].capture);
  EXPECT_EQ(game->moves[2].squares, (std::vector<int>{9, 18, 27}));
  EXPECT_TRUE(game->moves[2].capture);
  EXPECT_EQ(game->result, "1-0");
}

}  // namespace
}  // namespace keth::mail
