// Tests of the shared text helpers: only trailing code-32 blanks are cut, and only a..z
// become capitals, every other byte (NUL, marks, bytes from 128 up) staying as it is.
#include "machine/texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace keth {
namespace {

// Runs TrimRight and Capitals over tables of input and expected texts and compares whole strings,
// so a wrong length fails as surely as a wrong byte. Each row carries a name that serves both the
// printed parameter and the generated test name. CapitalLetter is checked on its own over all 256
// byte values, and a last test sends the upper 128 through Capitals as one string.
struct TrimCase {
  const char* name;
  std::string text;
  std::string trimmed;
};
void PrintTo(const TrimCase& c, std::ostream* os) {
  *os << c.name;
}

class TrimRightCases : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimRightCases, CutsOnlyTheTrailingBlanks) {
  EXPECT_EQ(TrimRight(GetParam().text), GetParam().trimmed);
}

// The rows with a NUL pass an explicit length, because a std::string built from a plain literal
// ends at the first NUL. "A\0 " with length 3 keeps the blank behind the NUL, which is the byte to
// be cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimRightCases,
    ::testing::Values(TrimCase{"Empty", "", ""}, TrimCase{"BlanksOnly", "     ", ""},
                      TrimCase{"NoBlanks", "ALICE", "ALICE"},
                      TrimCase{"TrailingBlanks", "ALICE   ", "ALICE"},
                      TrimCase{"LeadingBlanksKept", "  ALICE ", "  ALICE"},
                      TrimCase{"InnerBlanksKept", "NEW  GAME  ", "NEW  GAME"},
                      TrimCase{"TabIsNotABlank", "A\t", "A\t"},
                      TrimCase{"NulIsNotABlank", std::string("A \0", 3), std::string("A \0", 3)},
                      TrimCase{"BlankAfterNul", std::string("A\0 ", 3), std::string("A\0", 2)},
                      TrimCase{"HighByteIsNotABlank", "A\xA0", "A\xA0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapitalLetter, TurnsOnlyLowercaseLettersIntoCapitals) {
  // The counter is an int: a char could not reach 256, so the loop would not end.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char c = static_cast<char>(code);
    // For 'a', 97 - 32 gives 65, 'A'. The neighbours 96 and 123 fall outside the range and must
    // come back unchanged.
    const char expected = code >= 'a' && code <= 'z' ? static_cast<char>(code - 32) : c;
    EXPECT_EQ(CapitalLetter(c), expected);
  }
}

struct CapitalsCase {
  const char* name;
  std::string text;
  std::string capitals;
};
void PrintTo(const CapitalsCase& c, std::ostream* os) {
  *os << c.name;
}

class CapitalTexts : public ::testing::TestWithParam<CapitalsCase> {};

TEST_P(CapitalTexts, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(Capitals(GetParam().text), GetParam().capitals);
}

// The marks `, {, @ and [ sit directly beside the two letter ranges (96, 123, 64 and 91), so a
// limit that is off by one shows up here.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapitalTexts,
    ::testing::Values(CapitalsCase{"Empty", "", ""}, CapitalsCase{"Lowercase", "alice", "ALICE"},
                      CapitalsCase{"Mixed", "New Game 2!", "NEW GAME 2!"},
                      CapitalsCase{"AlreadyCapitals", "BRAVO", "BRAVO"},
                      CapitalsCase{"MarksAroundTheLetters", "`az{@AZ[", "`AZ{@AZ["},
                      CapitalsCase{"BlanksKept", " a b ", " A B "},
                      // Extended keys: NUL followed by the scan code of Cursor Up, F1 and F11.
                      CapitalsCase{"ScanCodes", std::string("\0H\0;\0\x85", 6),
                                   std::string("\0H\0;\0\x85", 6)},
                      CapitalsCase{"NulInside", std::string("a\0b", 3), std::string("A\0B", 3)},
                      CapitalsCase{"HighBytes", "\x80\xE1\xE9\xF1\xFF", "\x80\xE1\xE9\xF1\xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapitalTexts, LeavesEveryByteFrom128Up) {
  std::string high;
  for (int code = 128; code < 256; ++code) high += static_cast<char>(code);
  EXPECT_EQ(Capitals(high), high);
}

}  // namespace
}  // namespace keth
