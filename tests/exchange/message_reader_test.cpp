// Reading a received message: the cut into lines, the section rules, the bounds against a
// peer's malformed text, and notes or names that look like section keys.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "game/game.h"
#include "rules/board_model.h"
#include "support/message_examples.h"
#include "support/test_host.h"

namespace keth {
namespace {

using Squares = std::vector<std::pair<int, int>>;

// Everything the reader takes from one message.
struct Reading {
  // Empty when the message has no note key, because the status is found through that key.
  std::optional<std::string> status;
  // Seats are counted from 1; element 0 of the names and flags stays unused.
  std::array<std::string, 3> names;
  std::array<std::string, 3> flags;
  std::vector<NoteScreenLine> notes;
  Grid pieces;
  Grid kings;
  // Pairs of row and column, in the order the message gives them.
  Squares marks;
  int lineCount = 0;
};

// Runs the reading steps in the order they depend on each other: the split fills the line table,
// the section map is made from those lines, and the section readers take both. The game lives only
// inside this call, so the results are copied into the Reading.
Reading Read(const std::string& text, const std::string& localUser = "BRAVO") {
  test::TestGame t("C:\\ART\\");
  SplitMessageText(t.game, text);
  FlowState& flow = t.game.flow;
  Reading r;
  r.lineCount = flow.MessageLineCount;
  const MessageView view(flow.MessageLines, flow.MessageLineCount);
  const SectionMap map = MapSections(view);
  r.status = FindMessageStatus(view, map);
  ReadPlayerSection(view, map, r.names, r.flags);
  r.notes = NoteDisplayLines(view, map, localUser);
  r.marks = LastMoveSquares(view, map);
  BoardState board;
  // The board starts in its opening position because a missing grid section leaves the grid as it
  // is; a test below relies on that.
  InitBoard(board);
  ReadGridSection(flow.MessageLines, flow.MessageLineCount, map, "GAME=", board.PieceGrid);
  ReadGridSection(flow.MessageLines, flow.MessageLineCount, map, "KINGS=", board.KingGrid);
  r.pieces = board.PieceGrid;
  r.kings = board.KingGrid;
  return r;
}

std::vector<std::string> WorkedLines() {
  return test::WorkedExampleLines();
}
std::string Text(const std::vector<std::string>& lines) {
  return JoinMessageLines(lines);
}

// The worked example with line `number` (from 1) replaced.
std::string WorkedWith(std::vector<std::pair<int, std::string>> changes) {
  std::vector<std::string> lines = WorkedLines();
  // Message lines count from 1 and the vector from 0. The numbers are not checked, so they must
  // lie within the 148 lines of the example: 7 is the note key, 14 the player key, 19 and 83 start
  // the two grids, 147 is the last move.
  for (auto& [number, text] : changes) lines[number - 1] = text;
  return Text(lines);
}

// ---- cutting the text ----

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, CutsAtEveryColon) {
  test::TestGame t("C:\\ART\\");
  // The second pass splits the same text into the same game again; it would fail if the count or
  // the lines were carried on instead of started afresh.
  for (int twice = 0; twice < 2; ++twice) {
    SplitMessageText(t.game, GetParam().text);
    const FlowState& flow = t.game.flow;
    // The loop uses the count as an index into the expected lines, so a wrong count has to stop
    // the test first.
    ASSERT_EQ(flow.MessageLineCount, static_cast<int>(GetParam().lines.size()));
    for (int i = 1; i <= flow.MessageLineCount; ++i)
      EXPECT_EQ(flow.MessageLines[i], GetParam().lines[i - 1]) << i;
  }
}

// Two colons in a row give an empty line, and so does a colon at the end. Trailing blanks of the
// whole text are dropped, so 1500 blanks leave one empty line, not none, while blanks at the start
// of a line stay.
INSTANTIATE_TEST_SUITE_P(Texts, Split,
                         ::testing::Values(SplitCase{"FourLines", "A:B::C   ", {"A", "B", "", "C"}},
                                           SplitCase{"NoColon", "ABC", {"ABC"}},
                                           SplitCase{"Empty", std::string(1500, ' '), {""}},
                                           SplitCase{"EndsInColon", "A:", {"A", ""}},
                                           SplitCase{
                                               "LeadingBlanksStay", "  A: B ", {"  A", " B"}}),
                         [](const auto& info) { return info.param.name; });

TEST(Split, ClearsTheLinesALongerEarlierTextLeft) {
  test::TestGame t("C:\\ART\\");
  SplitMessageText(t.game, "A:B:C:D:E");
  SplitMessageText(t.game, "F:G");
  EXPECT_EQ(t.game.flow.MessageLineCount, 2);
  EXPECT_EQ(t.game.flow.MessageLines[3], "");
  EXPECT_EQ(t.game.flow.MessageLines[5], "");
}

TEST(Split, StopsAtLineOneThousand) {
  test::TestGame t("C:\\ART\\");
  std::string text;
  for (int i = 1; i <= 1500; ++i) text += std::to_string(i % 10) + ":";
  SplitMessageText(t.game, text);
  EXPECT_EQ(t.game.flow.MessageLineCount, 1000);
  EXPECT_EQ(t.game.flow.MessageLines.size(), 1001u);
  EXPECT_EQ(t.game.flow.MessageLines[999], "9");
  EXPECT_EQ(t.game.flow.MessageLines[1000], "0");
}

// ---- the worked example ----

TEST(MessageReader, ReadsTheWorkedExample) {
  const Reading r = Read(test::WorkedExampleText());
  // 18 lines up to the second player's flag, 64 for the pieces, 64 for the kings, the last move
  // and STOP make 148.
  EXPECT_EQ(r.lineCount, 148);
  EXPECT_EQ(r.status, std::optional<std::string>("P"));
  EXPECT_EQ(r.names[1], "ALPHA");
  EXPECT_EQ(r.flags[1], "Y");
  EXPECT_EQ(r.names[2], "BRAVO");
  EXPECT_EQ(r.flags[2], "Y");
  EXPECT_TRUE(r.notes.empty());
  // Element 0 is a filler, so that rows 1..8 can be used as indexes; columns within a row string
  // count from 0.
  const Grid pieces = {"",         " 2 2 2 2", "2 2 2 2 ", " 2 2 2  ", "      2 ",
                       "        ", "1 1 1 1 ", " 1 1 1 1", "1 1 1 1 "};
  EXPECT_EQ(r.pieces, pieces);
  for (int row = 1; row <= 8; ++row) EXPECT_EQ(r.kings[row], "        ") << row;
  // The move's digits are counted from the opposite corner: each coordinate is 9 minus the digit,
  // so 61 becomes (3, 8) and 52 becomes (4, 7).
  EXPECT_EQ(r.marks, (Squares{{3, 8}, {4, 7}}));
}

// ---- sections missing or changed ----

struct SectionCase {
  const char* name;
  std::string text;
  std::optional<std::string> status;
  std::string name1, name2;
  Squares marks;
};

class Sections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(Sections, AreFoundByTheirKeys) {
  const Reading r = Read(GetParam().text);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.names[1], GetParam().name1);
  EXPECT_EQ(r.names[2], GetParam().name2);
  EXPECT_EQ(r.marks, GetParam().marks);
}

const Squares kWorkedMarks = {{3, 8}, {4, 7}};
// A seat beyond the player count gets a blank name of full width, while a message with no player
// key leaves both names empty.
const std::string kBlankName(25, ' ');

// Keys count only with their equals sign, but may stand inside a line, as "XPLAY=2" does. Losing
// the note key costs the status and nothing else. The last move is read in groups of four digits:
// 61525243 gives (3, 8), (4, 7), (4, 7), (5, 6). In "61x" the second pair has no digits and counts
// as 0, so it becomes 9 - 0 twice, (9, 9).
INSTANTIATE_TEST_SUITE_P(
    Texts, Sections,
    ::testing::Values(
        SectionCase{"NoNoteKey", WorkedWith({{7, "MES"}}), std::nullopt, "ALPHA", "BRAVO",
                    kWorkedMarks},
        SectionCase{"BareMessIsNoKey", WorkedWith({{7, "MESS"}}), std::nullopt, "ALPHA", "BRAVO",
                    kWorkedMarks},
        SectionCase{"StatusR", WorkedWith({{6, "R"}}), "R", "ALPHA", "BRAVO", kWorkedMarks},
        SectionCase{"StatusM", WorkedWith({{6, "M"}}), "M", "ALPHA", "BRAVO", kWorkedMarks},
        SectionCase{"UnknownStatus", WorkedWith({{6, "Q"}}), "Q", "ALPHA", "BRAVO", kWorkedMarks},
        SectionCase{"NoPlayerKey", WorkedWith({{14, "PLAY"}}), "P", "", "", kWorkedMarks},
        SectionCase{"OnePlayer", WorkedWith({{14, "PLAY=1"}}), "P", "ALPHA", kBlankName,
                    kWorkedMarks},
        SectionCase{"KeyInsideALine", WorkedWith({{14, "XPLAY=2"}}), "P", "ALPHA", "BRAVO",
                    kWorkedMarks},
        SectionCase{"LastPlayerKeyDecides",
                    WorkedWith({{1, "PLAY=2"}, {2, "OLD ONE"}, {3, "Y"}, {4, "OLD TWO"}, {5, "Y"}}),
                    "P", "ALPHA", "BRAVO", kWorkedMarks},
        SectionCase{
            "NoLastMoveDigits", WorkedWith({{147, "LASTMOVE="}}), "P", "ALPHA", "BRAVO", {}},
        SectionCase{"EightDigits",
                    WorkedWith({{147, "LASTMOVE=61525243"}}),
                    "P",
                    "ALPHA",
                    "BRAVO",
                    {{3, 8}, {4, 7}, {4, 7}, {5, 6}}},
        SectionCase{"GroupCutShort",
                    WorkedWith({{147, "LASTMOVE=61x"}}),
                    "P",
                    "ALPHA",
                    "BRAVO",
                    {{3, 8}, {9, 9}}},
        SectionCase{"NoLastMoveKey", WorkedWith({{147, "LASTMOVE"}}), "P", "ALPHA", "BRAVO", {}},
        SectionCase{"EmptyHeaders", WorkedWith({{1, ""}, {2, ""}}), "P", "ALPHA", "BRAVO",
                    kWorkedMarks},
        SectionCase{"EmptyText", "", std::nullopt, "", "", {}}),
    [](const auto& info) { return info.param.name; });

TEST(MessageReader, KeepsTheGridsWithoutTheirSections) {
  // Both keys lack the equals sign, so neither grid is found and the opening position must remain.
  const Reading r = Read(WorkedWith({{19, "GAMEW"}, {83, "KINGS0"}}));
  BoardState start;
  InitBoard(start);
  EXPECT_EQ(r.pieces, start.PieceGrid);
  EXPECT_EQ(r.kings, start.KingGrid);
}

TEST(MessageReader, RestoresOnlyOnesAndTwosAsPieces) {
  std::vector<std::string> lines = WorkedLines();
  lines[18] = "GAME=2";  // square (1, 1)
  lines[19] = "W";       // (1, 2)
  lines[20] = "0";       // (1, 3)
  lines[21] = "N";       // (1, 4)
  lines[22] = "12";      // (1, 5): two characters are no piece
  // Index 82 holds the key with king square (1, 1), so index 83 is (1, 2).
  lines[83] = "1";       // king square (1, 2)
  const Reading r = Read(Text(lines));
  EXPECT_EQ(r.pieces[1], "2    2 2");
  EXPECT_EQ(r.kings[1], " 1      ");
}

TEST(MessageReader, LeavesTheSquaresPastAShortBoardSectionBlank) {
  std::vector<std::string> lines = WorkedLines();
  // Ten squares fill row 1 and the first two of row 2. The rest must be blank and not keep the
  // opening position: once the section is found, it replaces the whole grid.
  lines.resize(18 + 10);  // the board section stops after its tenth square
  const Reading r = Read(Text(lines));
  EXPECT_EQ(r.pieces[1], " 2 2 2 2");
  EXPECT_EQ(r.pieces[2], "2       ");
  for (int row = 3; row <= 8; ++row) EXPECT_EQ(r.pieces[row], "        ") << row;
}

// ---- notes ----

std::string NoteText(const std::string& first, const std::string& second,
                     const std::string& third) {
  // Each part is padded or cut to 60 characters, so a note is one message line of 180 characters
  // and not three lines.
  auto line = [](std::string text) {
    text.resize(60, ' ');
    return text;
  };
  return line(first) + line(second) + line(third);
}

std::string P(const std::string& text) {
  std::string padded = text;
  padded.resize(60, ' ');
  return padded;
}

struct NoteCase {
  const char* name;
  std::string addressee1, text1, addressee2, text2;
  std::vector<NoteScreenLine> shown;
};

class Notes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(Notes, ShowTheBlocksForAllAndForTheLocalUser) {
  const NoteCase& c = GetParam();
  const Reading r =
      Read(WorkedWith({{9, c.addressee1}, {10, c.text1}, {12, c.addressee2}, {13, c.text2}}));
  EXPECT_EQ(r.notes, c.shown);
}

// Rows start at 17, and a block that is shown takes three; a block with blank text takes none, so
// the next one moves up. Trailing blanks of the addressee do not matter, but case does: "bravo" is
// not BRAVO. Blanks are removed from the front of the 180 characters, so a blank first line
// vanishes and the second goes to row 17. In the last case three blanks go and three characters of
// the second part move up: 4 + 53 + 3 = 60.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Notes,
    ::testing::Values(NoteCase{"ToAll",
                               "ALL",
                               NoteText("HELLO", "", "BYE"),
                               "BRAVO",
                               std::string(180, ' '),
                               {{17, P("HELLO")}, {18, ""}, {19, P("BYE")}}},
                      NoteCase{"ToLocalUser",
                               "ALL",
                               std::string(180, ' '),
                               "BRAVO   ",
                               NoteText("A", "B", "C"),
                               {{17, P("A")}, {18, P("B")}, {19, P("C")}}},
                      NoteCase{
                          "AllThenLocalUser",
                          "ALL",
                          NoteText("ONE", "", ""),
                          "BRAVO",
                          NoteText("TWO", "", ""),
                          {{17, P("ONE")}, {18, ""}, {19, ""}, {20, P("TWO")}, {21, ""}, {22, ""}}},
                      NoteCase{"ToSomeoneElse",
                               "CHARLIE",
                               NoteText("SECRET", "", ""),
                               "bravo",
                               NoteText("NO", "", ""),
                               {}},
                      NoteCase{"FirstLineBlank",
                               "ALL",
                               std::string(180, ' '),
                               "BRAVO",
                               NoteText("", "SECOND", "THIRD"),
                               {{17, P("SECOND")}, {18, P("THIRD")}, {19, ""}}},
                      // leading blanks are removed from the whole note before it is cut into lines
                      NoteCase{"LeadingBlanksGoFirst",
                               "ALL",
                               NoteText("   X  Y", "  Z", ""),
                               "BRAVO",
                               std::string(180, ' '),
                               {{17, "X  Y" + std::string(53, ' ') + "  Z"}, {18, ""}, {19, ""}}}),
    [](const auto& info) { return info.param.name; });

TEST(Notes, TakeTheLastSixtyCharactersOfALongText) {
  // The text has 210 characters. Positions 121 to 180 would be 30 c and 30 d; sixty d show that
  // the third line is taken from the end of the text instead.
  const std::string text =
      std::string(60, 'a') + std::string(60, 'b') + std::string(30, 'c') + std::string(60, 'd');
  const Reading r = Read(WorkedWith({{10, text}}));
  ASSERT_EQ(r.notes.size(), 3u);
  EXPECT_EQ(r.notes[2].text, std::string(60, 'd'));
}

// ---- a peer's malformed text ----

TEST(MessageBounds, CapsAHugePlayerCountAtTheTwoSeats) {
  // The number is too large for any built-in integer type, and the name and flag arrays end at
  // index 2, so the count has to be limited before it is used as an index.
  const Reading r = Read(WorkedWith({{14, "PLAY=99999999999999999999999999"}}));
  EXPECT_EQ(r.names[1], "ALPHA");
  EXPECT_EQ(r.names[2], "BRAVO");
  // The last row is right only if the grid section was still found after the odd count.
  EXPECT_EQ(r.pieces[8], "1 1 1 1 ");
}

TEST(MessageBounds, ReadsAHugeNoteCountOnlyAsFarAsTheMessageGoes) {
  const Reading r =
      Read(WorkedWith({{7, "MESS=9999999999999999999999"}, {10, NoteText("HI", "", "")}}));
  ASSERT_EQ(r.notes.size(), 3u);
  EXPECT_EQ(r.notes[0].text, P("HI"));
  EXPECT_EQ(r.status, std::optional<std::string>("P"));
  // the sections after the two blocks of a two-player game are still found
  EXPECT_EQ(r.names[2], "BRAVO");
  EXPECT_EQ(r.pieces[8], "1 1 1 1 ");
  EXPECT_EQ(r.marks, kWorkedMarks);
}

TEST(MessageBounds, ShowsNoNotePastTheLastTextRow) {
  // Four blocks of three rows would need rows 17 to 28. The first three fill 17 to 25 and the
  // fourth is not shown at all.
  std::vector<std::string> lines = {"X", "Y", "", "", "1", "P", "MESS=4"};
  for (int k = 1; k <= 4; ++k) {
    lines.insert(lines.end(), {"ALPHA", "ALL", NoteText("NOTE " + std::to_string(k), "", "")});
  }
  const Reading r = Read(Text(lines));
  ASSERT_EQ(r.notes.size(), 9u);  // rows 17..25
  EXPECT_EQ(r.notes.back().row, 25);
  // Index 6 is the first line of the third block, after 0..2 and 3..5.
  EXPECT_EQ(r.notes[6].text.substr(0, 6), "NOTE 3");
}

TEST(MessageBounds, ReadsSectionsNearLineOneThousandAsFarAsTheyGo) {
  std::vector<std::string> lines(996, "-");
  lines.insert(lines.end(), {"PLAY=2", "ALPHA", "Y", "BRAVO", "Y", "LASTMOVE=6152", "GAME=2"});
  const Reading r = Read(Text(lines));
  EXPECT_EQ(r.lineCount, 1000);
  EXPECT_EQ(r.names[1], "ALPHA");
  EXPECT_EQ(r.names[2], "BRAVO");
  EXPECT_EQ(r.flags[2], "");  // line 1001 does not exist
  EXPECT_TRUE(r.marks.empty());
}

TEST(MessageBounds, ReadsAGridSectionOnTheLastLine) {
  std::vector<std::string> lines(999, "-");
  lines.push_back("GAME=2");
  const Reading r = Read(Text(lines));
  EXPECT_EQ(r.pieces[1], "2       ");
  for (int row = 2; row <= 8; ++row) EXPECT_EQ(r.pieces[row], "        ") << row;
}

// ---- notes and names that look like section keys ----

struct KeyFaultCase {
  const char* name;
  std::vector<std::pair<int, std::string>> changes;
  // The defaults are the values of the unchanged example, so a case states names or flags only
  // where it replaces them.
  std::array<std::string, 3> names = {"", "ALPHA", "BRAVO"};
  std::array<std::string, 3> flags = {"", "Y", "Y"};
};

class SectionKeyFaults : public ::testing::TestWithParam<KeyFaultCase> {};

TEST_P(SectionKeyFaults, LeaveTheGameAsTheCleanMessageHasIt) {
  // Apart from names and flags, the expected values come from the example itself, so a key inside
  // a note or name must not move any section.
  const Reading clean = Read(test::WorkedExampleText());
  const Reading r = Read(WorkedWith(GetParam().changes));
  EXPECT_EQ(r.status, clean.status);
  EXPECT_EQ(r.names, GetParam().names);
  EXPECT_EQ(r.flags, GetParam().flags);
  EXPECT_EQ(r.pieces, clean.pieces);
  EXPECT_EQ(r.kings, clean.kings);
  EXPECT_EQ(r.marks, clean.marks);
}

// All the keys the reader looks for stand in one 180-character line, the last move with digits of
// its own. If they were taken as keys, board, kings, marks and player section would be read from
// the wrong place.
const std::string kBoardInANote = NoteText("GAME=2 KINGS=2 LASTMOVE=11118888", "PLAY=2", "MESS=3");

INSTANTIATE_TEST_SUITE_P(Texts, SectionKeyFaults,
                         ::testing::Values(KeyFaultCase{"NoteToAll", {{10, kBoardInANote}}},
                                           KeyFaultCase{"NoteToOpponent", {{13, kBoardInANote}}},
                                           KeyFaultCase{"NoteStartingWithMess",
                                                        {{13, "MESS=1" + std::string(174, ' ')}}},
                                           KeyFaultCase{"SenderName",
                                                        {{8, "GAME=2"}, {11, "GAME=2"}}},
                                           KeyFaultCase{"AddresseeName", {{12, "LASTMOVE=1111"}}},
                                           KeyFaultCase{"PlayerNameWithKeys",
                                                        {{15, "PLAY=1 KINGS=2"}, {17, "GAME=1"}},
                                                        {"", "PLAY=1 KINGS=2", "GAME=1"}},
                                           KeyFaultCase{"PlayerFlag",
                                                        {{16, "LASTMOVE=4444"}},
                                                        {"", "ALPHA", "BRAVO"},
                                                        {"", "LASTMOVE=4444", "Y"}}),
                         [](const auto& info) { return info.param.name; });

// Lines 1 to 4 come from the request and the first move and travel unchanged: whatever
// they hold, the sections are read from the lines after them.
INSTANTIATE_TEST_SUITE_P(
    LeadLines, SectionKeyFaults,
    ::testing::Values(KeyFaultCase{"RequestTextStartingWithMess", {{1, "MESSAGE FROM LEAGUE"}}},
                      KeyFaultCase{"SenderStartingWithMess", {{2, "MESSENGER"}}},
                      KeyFaultCase{"RequestTextWithBoardKey", {{1, "NEW GAME=3"}}},
                      KeyFaultCase{"SenderWithKingKey", {{2, "KINGS=1 ONLY"}}},
                      KeyFaultCase{"DateWithPlayerKey", {{3, "PLAY=2"}, {4, "EVE"}}},
                      KeyFaultCase{"IdentifierWithNoteKey", {{4, "MESS=2"}}},
                      KeyFaultCase{"IdentifierWithLastMove", {{4, "LASTMOVE=11118888"}}},
                      KeyFaultCase{"AllFourAtOnce",
                                   {{1, "MESSAGE GAME=1"},
                                    {2, "MESSENGER KINGS=2"},
                                    {3, "PLAY=1"},
                                    {4, "MESS=1 LASTMOVE=2222"}}}),
    [](const auto& info) { return info.param.name; });

TEST(SectionKeyFaults, KeepTheLeadLinesForTheReply) {
  test::TestGame t("C:\\ART\\");
  SplitMessageText(t.game, WorkedWith({{1, "MESSAGE FROM LEAGUE"}, {3, "PLAY=2"}}));
  EXPECT_EQ(t.game.flow.MessageLines[1], "MESSAGE FROM LEAGUE");
  EXPECT_EQ(t.game.flow.MessageLines[3], "PLAY=2");
  const MessageView view(t.game.flow.MessageLines, t.game.flow.MessageLineCount);
  const SectionMap map = MapSections(view);
  EXPECT_EQ(map.noteKeys, std::vector<long>{7});
  EXPECT_EQ(map.playerKeys, std::vector<long>{14});
}

TEST(SectionKeyFaults, StillShowTheNoteItself) {
  const Reading r = Read(WorkedWith({{10, kBoardInANote}}));
  ASSERT_EQ(r.notes.size(), 3u);
  // The first part has 32 characters, so 28 blanks fill the line of 60.
  EXPECT_EQ(r.notes[0].text, "GAME=2 KINGS=2 LASTMOVE=11118888" + std::string(28, ' '));
  EXPECT_EQ(r.notes[1].text, P("PLAY=2"));
}

}  // namespace
}  // namespace keth
