// Writing a reply's message text: the worked example character for character, date and
// identifier, move counter, and fitting long lines into the 1500-character field.
#include <gtest/gtest.h>

#include <string>

#include "exchange/message_grammar.h"
#include "exchange/reply.h"
#include "support/case_name.h"
#include "support/message_examples.h"

namespace keth {
namespace {

TEST(MessageWriter, WritesTheWorkedExampleCharacterForCharacter) {
  const MessageParts parts = test::WorkedExampleParts();
  // Checked apart from the text, so that a lost or added line is reported as such.
  EXPECT_EQ(MessageLinesOf(parts).size(), 148u);
  EXPECT_EQ(BuildMessageText(parts), test::WorkedExampleText());
}

TEST(MessageWriter, PutsTheNoteLinesIntoTheirBlocks) {
  MessageParts parts = test::WorkedExampleParts();
  // Six screen lines of 60 characters, three to a block. The blank fourth line has to stay in the
  // joined text, or the following ones would move: 60 + 59 = 119 blanks stand before the "e".
  parts.noteLines = {std::string(60, 'a'), std::string(60, 'b'),       std::string(60, 'c'),
                     std::string(60, ' '), std::string(59, ' ') + "e", std::string(60, 'f')};
  const std::vector<std::string> lines = MessageLinesOf(parts);
  EXPECT_EQ(lines[9], std::string(60, 'a') + std::string(60, 'b') + std::string(60, 'c'));
  EXPECT_EQ(lines[12], std::string(119, ' ') + "e" + std::string(60, 'f'));
}

struct PlayerCountCase {
  int namedPlayerCount;
  // The length of this list also tells the test where the board section has to start.
  std::vector<std::string> playerLines;  // the lines from the player key on
};

class MessageWriterPlayers : public ::testing::TestWithParam<PlayerCountCase> {};

TEST_P(MessageWriterPlayers, ListsTheNamedPlayersAndAlwaysTwoNoteBlocks) {
  MessageParts parts = test::WorkedExampleParts();
  parts.namedPlayerCount = GetParam().namedPlayerCount;
  parts.names = {"", "ALPHA                    ", "BRAVO"};
  const std::vector<std::string> lines = MessageLinesOf(parts);
  // The note key carries the number of named players, not the number of blocks, which stays at two
  // even for a count of 0.
  EXPECT_EQ(lines[6], "MESS=" + std::to_string(GetParam().namedPlayerCount));
  EXPECT_EQ(lines[10], "ALPHA");  // the second note block is written in any case
  const std::vector<std::string> players(lines.begin() + 13,
                                         lines.begin() + 13 + GetParam().playerLines.size());
  EXPECT_EQ(players, GetParam().playerLines);
  // The board follows directly on the last player line, at index 18 for two players, 16 for one
  // and 14 for none. Its key shares the line with the first square.
  EXPECT_EQ(lines[13 + GetParam().playerLines.size()], "GAME=W");
  EXPECT_EQ(lines.back(), "STOP");
}

INSTANTIATE_TEST_SUITE_P(
    Counts, MessageWriterPlayers,
    ::testing::Values(PlayerCountCase{2, {"PLAY=2", "ALPHA", "Y", "BRAVO", "Y"}},
                      PlayerCountCase{1, {"PLAY=1", "ALPHA", "Y"}}, PlayerCountCase{0, {"PLAY=0"}}),
    [](const auto& info) { return "Players" + std::to_string(info.param.namedPlayerCount); });

struct DateCase {
  const char* dateText;
  const char* gameDate;
};

class GameDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(GameDate, IsDayMonthAndTwoDigitYear) {
  EXPECT_EQ(GameDateOf(GetParam().dateText), GetParam().gameDate);
}

// The input has the month first, so "03-07-1994" turns into "07-03-94". The year keeps its last
// two digits, and 2000 becomes "00".
INSTANTIATE_TEST_SUITE_P(Dates, GameDate,
                         ::testing::Values(DateCase{"03-07-1994", "07-03-94"},
                                           DateCase{"12-31-2026", "31-12-26"},
                                           DateCase{"01-01-2000", "01-01-00"}),
                         [](const auto& info) { return test::NameOf(info.param.dateText); });

struct NameCase {
  const char* timeText;
  double fraction;
  const char* name;
};

class UniqueName : public ::testing::TestWithParam<NameCase> {};

TEST_P(UniqueName, JoinsTimeAndRandomNumberWithFullStops) {
  EXPECT_EQ(UniqueNameOf(GetParam().timeText, GetParam().fraction), GetParam().name);
}

// The number is the fraction times 200000, cut and not rounded: 12.5 gives 12, and 0.9999999 gives
// 199999. It is not padded with zeros. For a fraction below 1 it stays within 0..199999.
INSTANTIATE_TEST_SUITE_P(Names, UniqueName,
                         ::testing::Values(NameCase{"14:05:33", 12.5 / 200000, "14.05.33.12"},
                                           NameCase{"00:00:00", 0.0, "00.00.00.0"},
                                           NameCase{"23:59:59", 0.9999999, "23.59.59.199999"},
                                           NameCase{"09:30:01", 0.5, "09.30.01.100000"}),
                         [](const auto& info) { return test::NameOf(info.param.name); });

struct CounterCase {
  const char* counter;
  const char* next;
};

class MoveCounter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(MoveCounter, CountsOnFromTheNumberAtTheStart) {
  EXPECT_EQ(NextMoveCounter(GetParam().counter), GetParam().next);
}

// Leading blanks are skipped and reading stops at the first character that is no part of a number,
// so "12abc" counts as 12 and "abc" as 0. A decimal is rounded before 1 is added: 2.6 gives 3 + 1,
// 2.4 gives 2 + 1. The number read is held at 1000000000, which leaves room for the addition.
INSTANTIATE_TEST_SUITE_P(
    Counters, MoveCounter,
    ::testing::Values(CounterCase{"", "1"}, CounterCase{"0", "1"}, CounterCase{"1", "2"},
                      CounterCase{"41", "42"}, CounterCase{"  7", "8"}, CounterCase{"12abc", "13"},
                      CounterCase{"abc", "1"}, CounterCase{"2.6", "4"}, CounterCase{"2.4", "3"},
                      CounterCase{"-3", "-2"},
                      // a peer's runaway number stops growing instead of overflowing
                      CounterCase{"99999999999999999999999", "1000000001"}),
    [](const auto& info) { return test::CaseName(info.index, info.param.counter); });

// The worked example's length with headers of the given lengths.
long LengthWithHeaders(std::size_t first, std::size_t second) {
  // The example's own two headers have two characters together, which are taken off before the new
  // lengths are added. The colons after the headers stay counted.
  return static_cast<long>(test::WorkedExampleText().size()) - 2 + static_cast<long>(first) +
         static_cast<long>(second);
}

TEST(MessageWriterFit, LeavesAMessageThatFitsAlone) {
  MessageParts parts = test::WorkedExampleParts();
  // What is left of the field once everything but the headers is counted. Halving it and giving
  // the remainder to the second header fills exactly 1500 characters, also when the room is odd.
  const long room = kMessageTextWidth - LengthWithHeaders(0, 0);
  parts.header1 = std::string(room / 2, 'A');
  parts.header2 = std::string(room - room / 2, 'B');
  const std::string text = BuildMessageText(parts);
  EXPECT_EQ(text.size(), 1500u);
  EXPECT_EQ(text.substr(0, room / 2 + 1), parts.header1 + ":");
}

TEST(MessageWriterFit, ShortensTheLongerHeaderFromItsEndFirst) {
  MessageParts parts = test::WorkedExampleParts();
  // The Z at the end show from which side the header is cut.
  parts.header1 = std::string(600, 'A') + std::string(100, 'Z');
  parts.header2 = std::string(300, 'B');
  const long excess = LengthWithHeaders(700, 300) - kMessageTextWidth;
  ASSERT_GT(excess, 0);
  // Below 400, the first header stays longer than the 300 of the second, so the second must remain
  // untouched.
  ASSERT_LT(excess, 400);  // header 1 alone can give it
  const std::vector<std::string> expected = [&] {
    MessageParts cut = parts;
    // Taking the whole excess from one header has to land on exactly 1500, with no character given
    // away.
    cut.header1.resize(700 - excess);
    return MessageLinesOf(cut);
  }();
  const std::string text = BuildMessageText(parts);
  EXPECT_EQ(text, JoinMessageLines(expected));
  EXPECT_EQ(text.size(), 1500u);
  EXPECT_EQ(text.substr(text.size() - 5), ":STOP");
}

TEST(MessageWriterFit, ShortensBothHeadersToOneLengthWhenBothAreLong) {
  MessageParts parts = test::WorkedExampleParts();
  parts.header1 = std::string(700, 'A');
  parts.header2 = std::string(700, 'B');
  const std::string text = BuildMessageText(parts);
  // The header contains no colon, so the first one found marks the length that was kept.
  const std::size_t kept = text.find(':');
  EXPECT_EQ(text.substr(0, kept), std::string(kept, 'A'));
  EXPECT_EQ(text.substr(kept + 1, kept + 1), std::string(kept, 'B') + ":");
  EXPECT_LE(text.size(), 1500u);
  // One more character in both headers would be too long, so at most one character of the field
  // stays free.
  EXPECT_GT(LengthWithHeaders(kept + 1, kept + 1), kMessageTextWidth);  // the longest that fits
  EXPECT_EQ(text.substr(text.size() - 5), ":STOP");
}

// Lines a peer sent that no station of ours writes so long still never cut the reply.
TEST(MessageWriterFit, ShortensRunawayLinesOfAPeerToo) {
  MessageParts parts = test::WorkedExampleParts();
  parts.header1 = std::string(300, 'A');
  parts.gameDate = std::string(1400, 'D');
  parts.moveCounter = std::string(900, '7');
  parts.names[2] = std::string(1200, 'N');
  // The long name stands in the message twice, as a player and as the recipient of a note, so both
  // places have to be shortened.
  parts.firstRecipient = parts.names[2];
  parts.flags[2] = std::string(1000, 'Y');
  const std::string text = BuildMessageText(parts);
  EXPECT_LE(text.size(), 1500u);
  EXPECT_EQ(text.substr(text.size() - 5), ":STOP");
  // Both headers are given up completely, hence the two colons at the start, and the date is cut
  // to 8 characters. 2 + 8 + 1 + 11 + 1 + 7 makes the 30 compared; the counter is checked for its
  // first seven digits.
  EXPECT_EQ(text.substr(0, 30), "::DDDDDDDD:14.05.33.12:7777777");
  // The name keeps its field width of 25 and the flag one character, and the board still follows
  // directly after them.
  EXPECT_NE(text.find(":PLAY=2:ALPHA:Y:" + std::string(25, 'N') + ":Y:GAME=W:"), std::string::npos);
}

}  // namespace
}  // namespace keth
