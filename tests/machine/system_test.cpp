// Tests of the program's surroundings: command line, end of the program, date and time
// texts from the host clock, and the pseudo-random sequence.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "machine/machine.h"
#include "machine/platform_error.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::TestGame;

TEST(System, CommandLineDropsLeadingBlanksAndCapitalisesLetters) {
  struct Case {
    std::string typed, expected;
  };
  // Only blanks at the front go: trailing ones stay, and a leading tab is kept because it is not a
  // blank. Bytes above 127 pass unchanged, even where a code page has a capital for them.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" c:\\art\\board", "C:\\ART\\BOARD"},
      {"abc  ", "ABC  "},
      {"  Mixed Case 42\\x\\", "MIXED CASE 42\\X\\"},
      {"\x82t\xe9", "\x82T\xe9"},
      {"\tab", "\tAB"},
  };
  for (const Case& c : cases) {
    TestGame t(c.typed);
    EXPECT_EQ(t.machine.CommandLine(), c.expected) << "[" << c.typed << "]";
  }
}

TEST(System, DateAndTimeTextsComeFromTheHostClock) {
  TestGame t;
  EXPECT_EQ(t.machine.DateText(), "03-07-2026");
  EXPECT_EQ(t.machine.TimeText(), "14:05:33");
  // The extra 0.75 s shows that the time text drops the fraction and does not round to 06, while
  // SecondsSinceMidnight keeps it.
  t.host.clockSeconds = 9 * 3600 + 7 * 60 + 5.75;
  EXPECT_EQ(t.machine.TimeText(), "09:07:05");
  EXPECT_DOUBLE_EQ(t.machine.SecondsSinceMidnight(), 9 * 3600 + 7 * 60 + 5.75);
  t.host.clockSeconds = 0;
  EXPECT_EQ(t.machine.TimeText(), "00:00:00");
  EXPECT_DOUBLE_EQ(t.machine.SecondsSinceMidnight(), 0.0);
}

TEST(System, EndProgramStopsTheSoundClosesTheFileAndThrows) {
  TestGame t;
  // Something has to be queued first, or the check for an empty queue would prove nothing.
  t.machine.soundQueue().TryPush(Sound{Sound::Kind::Tone, 440, 1.0});
  t.machine.OpenRecordFile("\\END.DAT", 1, 4);
  t.machine.WriteRecord(1, "abcd");
  EXPECT_THROW(t.machine.EndProgram(), ProgramEnd);
  EXPECT_TRUE(t.machine.soundQueue().Empty());
  // File number 1 is no longer open, so asking for its length stops.
  EXPECT_THROW(t.machine.FileLength(1), PlatformError);
  EXPECT_EQ(t.ReadFile("END.DAT"), "abcd");
}

TEST(System, RandomFractionsRepeatForTheSameSeedAndStayBelowOne) {
  // Two machines drawn from in turn: if they shared one generator, their values would not match.
  TestGame a, b;
  a.machine.SeedRandom(50733.25);
  b.machine.SeedRandom(50733.25);
  double sum = 0;
  for (int i = 0; i < 100000; ++i) {
    const double x = a.machine.RandomFraction();
    ASSERT_EQ(x, b.machine.RandomFraction());
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    sum += x;
  }
  // For even values the mean of 100000 draws strays by about 0.001, so 0.01 leaves ample room.
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(System, NearbySeedsGiveDifferentSequences) {
  const double seeds[] = {0.0, 1.0, 50733.25, 50733.26, 86399.99};
  std::set<double> firsts;
  for (double seed : seeds) {
    TestGame t;
    t.machine.SeedRandom(seed);
    firsts.insert(t.machine.RandomFraction());
  }
  // The set drops equal values, so a smaller size means two seeds began alike; 50733.25 and
  // 50733.26 differ only in the fraction.
  EXPECT_EQ(firsts.size(), std::size(seeds));
}

}  // namespace
}  // namespace keth
