// Moves told as players tell them: numbered by whole moves with the side that made them,
// every hop of a capture in the game's square names and in standard notation, the notes
// of a message in order, and a result shown with every hop of the move that won it.
#include "message/move_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "games/game_record.h"
#include "games/pdn.h"
#include "keth-mail/played_game.h"
#include "support/message_examples.h"
#include "support/padded_text.h"

namespace keth::mail {
namespace {

struct Told {
  const char* name;
  std::string counter, status;
  MoveTold move;
  std::string described;
};

class MoveWords : public ::testing::TestWithParam<Told> {};

// The worked example is ALPHA's message; its counter and status vary.
TEST_P(MoveWords, CountsAsPlayersDoAndNamesEveryHop) {
  MessageParts parts = test::WorkedExampleParts();
  parts.moveCounter = GetParam().counter;
  parts.status = GetParam().status;
  const MessageFacts facts = ReadMessageFacts(BuildMessageText(parts));
  EXPECT_EQ(MoveDescription(facts, GetParam().move, "ALPHA"), GetParam().described);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MoveWords,
    ::testing::Values(
        Told{"BlacksFirst",
             "1",
             "P",
             {MoveTold::Kind::Move, "A3-B4"},
             "move 1 of ALPHA v BRAVO (Black's: A3-B4)"},
        Told{"WhitesFirst",
             "2",
             "P",
             {MoveTold::Kind::Move, "D6-E5"},
             "move 1 of ALPHA v BRAVO (White's: D6-E5)"},
        Told{"Ply193IsBlacksMove97",
             "193",
             "P",
             {MoveTold::Kind::Move, "E3xG5xE7"},
             "move 97 of ALPHA v BRAVO (Black's: E3xG5xE7)"},
        Told{"AMoveNotWorkedOut", "194", "P", {}, "move 97 of ALPHA v BRAVO (White's)"},
        Told{"AResignation", "20", "R", {}, "the resignation of ALPHA in ALPHA v BRAVO"},
        Told{"AResignationInACapture",
             "20",
             "R",
             {MoveTold::Kind::Resignation, "C3xE5"},
             "the resignation of ALPHA in ALPHA v BRAVO (after C3xE5)"},
        // An "R" repeats the counter it answers: the move that won is the next ply.
        Told{"TheWinningMove",
             "20",
             "R",
             {MoveTold::Kind::LastPiece, "F8xD6xB4"},
             "the winning move 11 of ALPHA v BRAVO (Black's: F8xD6xB4)"},
        Told{"ACounterThatIsNoNumber", "X7", "P", {}, "move X7 of ALPHA v BRAVO"}),
    [](const auto& info) { return info.param.name; });

TEST(StandardMoveText, NumbersEverySquareOfTheMove) {
  EXPECT_EQ(StandardMoveText("G3-F4"), "9-14");
  EXPECT_EQ(StandardMoveText("B4xD6xF8"), "16x23x30");
  EXPECT_EQ(StandardMoveText(""), "");
  EXPECT_EQ(StandardMoveText("B3-C4"), "");  // a light square
}

TEST(NotesOf, GivesEveryNoteWithItsWriterAndAddresseeInOrder) {
  MessageParts parts = test::WorkedExampleParts();
  parts.noteLines[0] = test::Padded("GOOD LUCK", 60);
  parts.noteLines[2] = test::Padded("SEE YOU", 60);
  parts.noteLines[4] = test::Padded("YOUR MOVE, BRAVO", 60);
  const std::vector<MessageNote> notes = NotesOf(BuildMessageText(parts));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].from, "ALPHA");
  EXPECT_EQ(notes[0].to, "ALL");
  EXPECT_EQ(notes[0].lines, (std::vector<std::string>{"GOOD LUCK", "SEE YOU"}));
  EXPECT_EQ(notes[1].to, "BRAVO");
  EXPECT_EQ(notes[1].lines, std::vector<std::string>{"YOUR MOVE, BRAVO"});
  EXPECT_TRUE(NotesOf(test::WorkedExampleText()).empty());
}

std::string LastMoveLine(const std::string& text) {
  std::vector<std::string> lines;
  const int count = SplitMessageLines(text, lines);
  const MessageView view(lines, count);
  return view.Line(FindSectionLine(view, MapSections(view), "LASTMOVE="));
}

// The game writes the result of a move that took the last piece with an empty last move;
// the game is shown it with every hop of that move, F8xD6xB4: rows and columns of ALPHA's
// grid, (1, 6) to (3, 4) to (5, 2).
TEST(ShownText, GivesTheResultEveryHopOfTheWinningMove) {
  const std::vector<test::RunReply>& game = test::WholeGame();
  const std::string& result = game.back().text;
  ASSERT_EQ(LastMoveLine(result), "LASTMOVE=");
  const std::string shown = ShownText(game[game.size() - 2].text, result, "BRAVO");
  EXPECT_EQ(LastMoveLine(shown), "LASTMOVE=16343452");
  EXPECT_EQ(shown.size(), result.size() + 8);
  // A move that goes on, or a result that does not follow, is shown as it came.
  EXPECT_EQ(ShownText(game[18].text, game[19].text, "ALPHA"), game[19].text);
  EXPECT_EQ(ShownText(game[17].text, result, "BRAVO"), result);
}

}  // namespace
}  // namespace keth::mail
