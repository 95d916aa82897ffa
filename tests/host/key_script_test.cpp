// Key script parsing: characters, named keys in any case, line ends, directives, and
// faults reported with their line and column.
#include "host/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace keth {
namespace {

// Builds the two-character text of a key that has no character of its own: a zero byte, then the
// scan code, so Ext(72) is a zero byte followed by "H". The count-and-character constructor is
// needed because a string made from the plain literal "\0" would end at the zero and come out
// empty.
std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// The number stays 0 because a key carries only text; among the items expected here, only a Wait
// has a number other than 0.
ScriptItem Key(const std::string& text) {
  return {ScriptItem::Kind::Key, text, 0};
}

struct KeyCase {
  std::string script;
  std::string key;  // the one key text the script gives
};

class NamedKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NamedKey, GivesItsKeyText) {
  const KeyScript parsed = ParseKeyScript(GetParam().script);
  // The error is tested first so that a failure prints its description, and the size next, since
  // items[0] must exist before it is compared.
  ASSERT_FALSE(parsed.error) << DescribeScriptError(*parsed.error);
  ASSERT_EQ(parsed.items.size(), 1u);
  EXPECT_EQ(parsed.items[0], Key(GetParam().key));
}

// Character codes are read as decimal even with leading zeros, so "<chr 007>" gives "\a", and
// extra spaces before the number are accepted. "<chr 13>" gives "\r" as a key, although a raw
// carriage return in a script gives none.
INSTANTIATE_TEST_SUITE_P(
    EveryName, NamedKey,
    ::testing::Values(
        KeyCase{"<Enter>", "\r"}, KeyCase{"<Esc>", "\x1b"}, KeyCase{"<Bksp>", "\b"},
        KeyCase{"<Tab>", "\t"}, KeyCase{"<Space>", " "}, KeyCase{"<lt>", "<"},
        KeyCase{"<Up>", Ext(72)}, KeyCase{"<Down>", Ext(80)}, KeyCase{"<Left>", Ext(75)},
        KeyCase{"<Right>", Ext(77)}, KeyCase{"<Home>", Ext(71)}, KeyCase{"<End>", Ext(79)},
        KeyCase{"<PgUp>", Ext(73)}, KeyCase{"<PgDn>", Ext(81)}, KeyCase{"<Ins>", Ext(82)},
        KeyCase{"<Del>", Ext(83)}, KeyCase{"<F1>", Ext(59)}, KeyCase{"<F2>", Ext(60)},
        KeyCase{"<F3>", Ext(61)}, KeyCase{"<F4>", Ext(62)}, KeyCase{"<F5>", Ext(63)},
        KeyCase{"<F6>", Ext(64)}, KeyCase{"<F7>", Ext(65)}, KeyCase{"<F8>", Ext(66)},
        KeyCase{"<F9>", Ext(67)}, KeyCase{"<F10>", Ext(68)},
        // Names in any case.
        KeyCase{"<ENTER>", "\r"}, KeyCase{"<esc>", "\x1b"}, KeyCase{"<pGdN>", Ext(81)},
        KeyCase{"<LT>", "<"}, KeyCase{"<f10>", Ext(68)}, KeyCase{"<CHR 65>", "A"},
        // Character codes, the ends of the range included.
        KeyCase{"<chr 0>", std::string(1, '\0')}, KeyCase{"<chr 255>", "\xff"},
        KeyCase{"<chr 13>", "\r"}, KeyCase{"<chr 007>", "\a"}, KeyCase{"<chr  60>", "<"},
        // Plain characters, as typed.
        KeyCase{"y", "y"}, KeyCase{"Y", "Y"}, KeyCase{" ", " "}, KeyCase{">", ">"},
        KeyCase{"\t", "\t"}, KeyCase{"\x81", "\x81"}),
    [](const auto& info) { return test::CaseName(info.index, info.param.script); });

TEST(KeyScript, LineEndsAreIgnored) {
  // Covers LF, CR LF, a lone CR inside a line and a blank line at the end. None of them becomes an
  // Enter key, which a script has to spell out as <Enter>.
  const KeyScript parsed = ParseKeyScript("ab\ncd\r\ne\rf\n\n");
  ASSERT_FALSE(parsed.error);
  const std::vector<ScriptItem> expected = {Key("a"), Key("b"), Key("c"),
                                            Key("d"), Key("e"), Key("f")};
  EXPECT_EQ(parsed.items, expected);
}

TEST(KeyScript, KeysAndDirectivesInOrder) {
  // The path keeps its inner space in "my pic.png", and the 250 of the wait goes into the item's
  // number while its text stays empty.
  const KeyScript parsed =
      ParseKeyScript("A1<Enter>\n<shot out/first.png><Ahead>x<WAIT 250><Shot my pic.png>");
  ASSERT_FALSE(parsed.error);
  const std::vector<ScriptItem> expected = {Key("A"),
                                            Key("1"),
                                            Key("\r"),
                                            {ScriptItem::Kind::Shot, "out/first.png", 0},
                                            {ScriptItem::Kind::Ahead, "", 0},
                                            Key("x"),
                                            {ScriptItem::Kind::Wait, "", 250},
                                            {ScriptItem::Kind::Shot, "my pic.png", 0}};
  EXPECT_EQ(parsed.items, expected);
}

// Line ends alone are a valid script, so the result is an empty list and not a fault.
TEST(KeyScript, EmptyScriptHasNoItems) {
  const KeyScript parsed = ParseKeyScript("\n\r\n");
  EXPECT_FALSE(parsed.error);
  EXPECT_TRUE(parsed.items.empty());
}

struct FaultCase {
  std::string script;
  // Line and column both count from 1.
  int line;
  int column;
  // Only a part of the message, searched for as a substring, so the rest of the wording may change
  // without breaking the case.
  std::string messagePart;
};

class ScriptFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ScriptFault, IsReportedWithItsPosition) {
  const KeyScript parsed = ParseKeyScript(GetParam().script);
  // Stops the test here when there is no fault, because the lines below dereference the error.
  ASSERT_TRUE(parsed.error) << GetParam().script;
  EXPECT_EQ(parsed.error->line, GetParam().line);
  EXPECT_EQ(parsed.error->column, GetParam().column);
  EXPECT_NE(parsed.error->message.find(GetParam().messagePart), std::string::npos)
      << parsed.error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScriptFault,
    ::testing::Values(
        FaultCase{"<Entr>", 1, 1, "unknown name <Entr>"},
        FaultCase{"ab\ncd<bogus>", 2, 3, "unknown name <bogus>"},
        FaultCase{"x\r\ny\r\n  <>", 3, 3, "unknown name <>"},
        FaultCase{"<chr 256>", 1, 1, "0 to 255"}, FaultCase{"ab<chr>", 1, 3, "0 to 255"},
        FaultCase{"<chr -1>", 1, 1, "0 to 255"}, FaultCase{"<chr 6x>", 1, 1, "0 to 255"},
        FaultCase{"<chr 1000>", 1, 1, "0 to 255"}, FaultCase{"<wait>", 1, 1, "milliseconds"},
        FaultCase{"<wait 1.5>", 1, 1, "milliseconds"}, FaultCase{"<shot>", 1, 1, "path"},
        FaultCase{"<shot   >", 1, 1, "path"}, FaultCase{"<Enter >", 1, 1, "unknown name"},
        FaultCase{"<F11>", 1, 1, "unknown name <F11>"}, FaultCase{"ok\nabc<Enter", 2, 4, "without"},
        FaultCase{"<Enter\n>", 1, 1, "without"}),
    [](const auto& info) { return test::CaseName(info.index, info.param.script); });

TEST(KeyScript, ErrorDescriptionNamesLineAndColumn) {
  EXPECT_EQ(DescribeScriptError({4, 12, "unknown name <x>"}),
            "line 4, column 12: unknown name <x>");
}

TEST(KeyScript, ParsingStopsAtTheFirstFault) {
  // The two faults start at columns 3 and 11, so the column tells which one was reported.
  const KeyScript parsed = ParseKeyScript("ab<nope>cd<also>");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->column, 3);
}

}  // namespace
}  // namespace keth
