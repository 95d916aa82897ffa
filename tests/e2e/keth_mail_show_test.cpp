// keth-mail show end to end: a game's messages in order with the move each made (the
// game's square names and standard notation), every note under the message that carried
// it, and the board after any move; the game named in any of the forms the tool prints;
// and its export without comments.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"

namespace keth::e2e {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The number of the first line at or after `from` that holds every one of `parts`; -1
// when there is none.
int LineWith(const std::vector<std::string>& lines, const std::vector<std::string>& parts,
             int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    bool all = true;
    for (const std::string& part : parts) all = all && lines[i].find(part) != std::string::npos;
    if (all) return i;
  }
  return -1;
}

class KethMailShow : public ::testing::Test {
 protected:
  KethMailShow() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  // Two moves each, BRAVO's first with a note to everybody and one to ALPHA; ALPHA's
  // second and BRAVO's second are captures. ALPHA has collected them all.
  void SetUp() override {
    ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
    Play(bravo_, TurnKeys("D6E5", NoteKeys("GOOD LUCK", "YOUR MOVE, ALPHA")));
    Play(alpha_, TurnKeys("F4D6"));
    Play(bravo_, TurnKeys("E7C5"));
    const RunResult check = alpha_.Mail({"check"});
    ASSERT_EQ(check.status, 0) << Printed(check);
    const std::vector<std::string> games = alpha_.MailFiles("archive");
    ASSERT_EQ(games.size(), 1u);
    key_ = games[0];
  }

  void Play(MailPlayer& player, const std::string& keys) {
    ASSERT_EQ(player.Mail({"check"}).status, 0);
    const RunResult run = player.Mail({"play"}, keys);
    ASSERT_EQ(run.status, 0) << Printed(run);
  }

  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
  std::string key_;
};

TEST_F(KethMailShow, ListsEveryMessageWithItsMoveAndItsNotesInOrder) {
  const RunResult run = alpha_.Mail({"show", "BRAVO"});
  ASSERT_EQ(run.status, 0) << Printed(run);
  const std::vector<std::string> lines = LinesOf(run.out);
  EXPECT_EQ(lines[0],
            "Game " + key_ + ": ALPHA (player one, Black) v BRAVO (player two, White), by SHARED");
  const int first = LineWith(lines, {"1   sent", "Black's move 1", "ALPHA", "G3-F4 (9-14)"});
  const int second = LineWith(lines, {"2   received", "White's move 1", "BRAVO", "D6-E5 (23-18)"});
  const int third = LineWith(lines, {"3   sent", "Black's move 2", "F4xD6 (14x23)"});
  const int fourth = LineWith(lines, {"4   received", "White's move 2", "E7xC5 (26x19)"});
  ASSERT_GE(first, 0) << run.out;
  EXPECT_EQ(second, first + 1) << run.out;
  EXPECT_EQ(lines[second + 1], "        note from BRAVO to ALL: GOOD LUCK") << run.out;
  EXPECT_EQ(lines[second + 2], "        note from BRAVO to ALPHA: YOUR MOVE, ALPHA") << run.out;
  EXPECT_EQ(third, second + 3) << run.out;
  EXPECT_EQ(fourth, third + 1) << run.out;
  // The board as it stands now: BRAVO's man took on D6 and stands on C5.
  const int board = LineWith(lines, {"The board as ALPHA sees it:"});
  ASSERT_GT(board, fourth) << run.out;
  EXPECT_EQ(lines[board + 6], "   5  .   o   .   .    5") << run.out;
}

struct BoardAfterCase {
  const char* name;
  std::string move;     // the value of --move
  std::string heading;  // the line above the board
  std::string rank4;    // the line of rank 4 as ALPHA sees it
};

class KethMailShowBoard : public KethMailShow,
                          public ::testing::WithParamInterface<BoardAfterCase> {};

TEST_P(KethMailShowBoard, DrawsTheBoardAfterTheMoveNamed) {
  const RunResult run = alpha_.Mail({"show", key_, "--move", GetParam().move});
  ASSERT_EQ(run.status, 0) << Printed(run);
  const std::vector<std::string> lines = LinesOf(run.out);
  const int heading = LineWith(lines, {GetParam().heading});
  ASSERT_GE(heading, 0) << run.out;
  EXPECT_EQ(lines[heading + 7], GetParam().rank4) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, KethMailShowBoard,
    ::testing::Values(BoardAfterCase{"TheStart", "0", "The board at the start as ALPHA sees it:",
                                     "   4    .   .   .   .  4"},
                      BoardAfterCase{"BlacksFirst", "1b",
                                     "The board after Black's move 1 (G3-F4), as ALPHA sees it:",
                                     "   4    .   .   x   .  4"},
                      BoardAfterCase{"TheWholeFirstMove", "1",
                                     "The board after White's move 1 (D6-E5), as ALPHA sees it:",
                                     "   4    .   .   x   .  4"},
                      BoardAfterCase{"BlacksCapture", "2b",
                                     "The board after Black's move 2 (F4xD6), as ALPHA sees it:",
                                     "   4    .   .   .   .  4"}),
    [](const auto& info) { return info.param.name; });

TEST_F(KethMailShow, TakesTheGameAsTheMailHeaderNamesIt) {
  const std::string header = key_.substr(0, 8) + " " + key_.substr(9);  // "07-03-26 14.05..."
  const RunResult run = alpha_.Mail({"show", header});
  ASSERT_EQ(run.status, 0) << Printed(run);
  EXPECT_EQ(LinesOf(run.out)[0].substr(0, 5 + key_.size()), "Game " + key_);
}

TEST_F(KethMailShow, ExportsTheGameWithoutCommentsWhenAsked) {
  const RunResult run = alpha_.Mail({"export", "BRAVO", "--no-comments"});
  ASSERT_EQ(run.status, 0) << Printed(run);
  EXPECT_EQ(run.out.substr(0, 30), "[Event \"Correspondence game\"]\n");
  EXPECT_EQ(run.out.substr(run.out.find("\n\n") + 2), "1. 9-14 23-18 2. 14x23 26x19 *\n");
}

struct ShowRefusal {
  const char* name;
  std::vector<std::string> args;  // after "show"
  std::string error;
};

class KethMailShowRefusal : public KethMailShow,
                            public ::testing::WithParamInterface<ShowRefusal> {};

TEST_P(KethMailShowRefusal, SaysWhatIsWrong) {
  std::vector<std::string> args = {"show"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const RunResult run = alpha_.Mail(args);
  EXPECT_EQ(run.status, 2) << Printed(run);
  EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, KethMailShowRefusal,
    ::testing::Values(
        ShowRefusal{"BeyondTheGame", {"BRAVO", "--move", "3b"}, "has got as far as White's move 2"},
        ShowRefusal{"NotAMove", {"BRAVO", "--move", "two"}, "--move takes a move as players"},
        ShowRefusal{"NoGame", {"--move", "1"}, "usage: keth-mail show GAME [--move N]"},
        ShowRefusal{"UnknownGame", {"CHARLIE"}, "there is no game \"CHARLIE\""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keth::e2e
