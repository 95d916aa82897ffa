// Tests of the one-line text field: typing, cursor keys, insert and overwrite, refused
// characters, case modes, the cursor's look on the screen and the exit status.
#include "machine/line_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "machine/font.h"
#include "machine/machine.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::ScriptedHost;

// Takes a picture of page 0 just before the last key is typed, so a test sees the field
// with its cursor as it stood after every key but the one that ends the edit.
class SnapshotHost : public ScriptedHost {
 public:
  void Idle(Machine& machine) override {
    if (keys.size() == 1 && !beforeLast) beforeLast = machine.page(0);
    ScriptedHost::Idle(machine);
  }
  std::optional<Page> beforeLast;
};

struct EditorRig {
  EditorRig() : drive(test::MakeTempFolder()), machine(host, drive, ""), game(machine) {
    machine.SetGraphicsMode();
  }
  ~EditorRig() {
    std::error_code ec;
    std::filesystem::remove_all(drive, ec);
  }
  SnapshotHost host;
  std::filesystem::path drive;
  Machine machine;
  Game game;
};

std::string Ext(int scanCode) {
  return ScriptedHost::Extended(scanCode);
}
const std::string kHome = Ext(71), kUp = Ext(72), kPgUp = Ext(73), kLeft = Ext(75),
                  kRight = Ext(77), kEnd = Ext(79), kDown = Ext(80), kPgDn = Ext(81),
                  kIns = Ext(82), kDel = Ext(83);
const std::string kBksp = "\b", kTab = "\t";
const std::string kEnter = "\r", kEsc = "\x1b";

// `keys` followed by the extended keys with scan codes first..last.
std::vector<std::string> ThenExtended(std::vector<std::string> keys, int first, int last) {
  for (int code = first; code <= last; ++code) keys.push_back(Ext(code));
  return keys;
}

// Each entry is an extended key (starting with NUL) or a run of one-character keys.
void Queue(ScriptedHost& host, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    if (!k.empty() && k[0] == '\0') {
      host.Key(k);
    } else {
      host.Type(k);
    }
  }
}

constexpr int kRow = 23;
constexpr int kColumn = 20;

// True when the cell shows `character` in colour `colour` on black, pixel for pixel.
bool CellShows(const Page& page, int row, int column, unsigned char character, int colour) {
  const int left = 8 * (column - 1);
  const int top = 14 * (row - 1);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = (kFont8x14[character][y] & (0x80 >> x)) != 0;
      const int want = set ? colour : 0;
      if (page[(top + y) * kScreenWidth + left + x] != want) return false;
    }
  }
  return true;
}

enum class Look { Overwrite, Insert, Block };

struct EditCase {
  const char* name;
  std::string initial;
  int width;
  int caseMode;
  std::vector<std::string> keys;  // the keys before the one that ends the edit
  std::string exitKey;
  std::string buffer;  // EditBuffer afterwards
  int cursor;          // cursor cell before the exit key
  Look look;           // how the cursor cell looks then
  std::string status;  // EditExitStatus
};
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kAllMarks = "!#~$%^&*()-=_+[]{};'@,./<>?|\\/";

std::vector<EditCase> Cases() {
  return {
      {"EmptyStartsBlankWithBlock",
       "",
       25,
       0,
       {},
       kEnter,
       std::string(25, ' '),
       1,
       Look::Block,
       ""},
      {"SmallLettersBecomeCapitals", "", 5, 0, {"abc"}, kEnter, "ABC  ", 4, Look::Block, ""},
      {"CaseModeOneKeepsSmallLetters", "", 5, 1, {"abc"}, kEnter, "abc  ", 4, Look::Block, ""},
      {"CaseModeOneKeepsCapitals", "", 5, 1, {"Ab"}, kEnter, "Ab   ", 3, Look::Block, ""},
      {"DigitsAndBlank", "", 5, 0, {"1 2"}, kEnter, "1 2  ", 4, Look::Block, ""},
      {"SixIntoFiveReplacesLast", "", 5, 0, {"ABCDEF"}, kEnter, "ABCDF", 5, Look::Overwrite, ""},
      {"OverwriteInMiddle", "ABCDE", 5, 0, {kRight, "x"}, kEnter, "AXCDE", 3, Look::Overwrite, ""},
      {"InsertOnCellThree",
       "ABCDE",
       5,
       0,
       {kRight, kRight, kIns, "X"},
       kEnter,
       "ABXCD",
       4,
       Look::Insert,
       ""},
      {"InsertOnFirstCell", "ABCDE", 5, 0, {kIns, "x"}, kEnter, "XABCD", 2, Look::Insert, ""},
      {"InsertOnLastCellOverwrites",
       "ABCDE",
       5,
       0,
       {kEnd, kIns, "X"},
       kEnter,
       "ABCDX",
       5,
       Look::Insert,
       ""},
      {"InsertTwiceIsOverwrite",
       "ABCDE",
       5,
       0,
       {kIns, kIns, "X"},
       kEnter,
       "XBCDE",
       2,
       Look::Overwrite,
       ""},
      {"InsertedBlankMovesText", "ABCDE", 5, 0, {kIns, " "}, kEnter, " ABCD", 2, Look::Insert, ""},
      {"BlankTypedOnLastCellIsBlock",
       "ABCDE",
       5,
       0,
       {kEnd, " "},
       kEnter,
       "ABCD ",
       5,
       Look::Block,
       ""},
      {"BlankTypedOnLastCellInInsertIsBlock",
       "ABCDE",
       5,
       0,
       {kEnd, kIns, " "},
       kEnter,
       "ABCD ",
       5,
       Look::Block,
       ""},
      {"BlankUnderCursorInInsertIsBlock",
       "AB   ",
       5,
       0,
       {kEnd, kIns},
       kEnter,
       "AB   ",
       3,
       Look::Block,
       ""},
      {"DeleteOnCellTwo", "ABCDE", 5, 0, {kRight, kDel}, kEnter, "ACDE ", 2, Look::Overwrite, ""},
      {"DeleteOnLastCell", "ABCDE", 5, 0, {kEnd, kDel}, kEnter, "ABCD ", 5, Look::Block, ""},
      {"BackspaceOnCellThree",
       "ABCDE",
       5,
       0,
       {kRight, kRight, kBksp},
       kEnter,
       "ACDE ",
       2,
       Look::Overwrite,
       ""},
      {"BackspaceOnLastCell",
       "ABCDE",
       5,
       0,
       {kEnd, kBksp},
       kEnter,
       "ABCE ",
       4,
       Look::Overwrite,
       ""},
      {"BackspaceOnFirstCell", "ABCDE", 5, 0, {kBksp}, kEnter, "ABCDE", 1, Look::Overwrite, ""},
      {"EndAfterText", "AB   ", 5, 0, {kEnd}, kEnter, "AB   ", 3, Look::Block, ""},
      {"EndOnFullField", "ABCDE", 5, 0, {kEnd}, kEnter, "ABCDE", 5, Look::Overwrite, ""},
      {"EndOnBlankFieldStays",
       "",
       5,
       0,
       {kRight, kRight, kEnd},
       kEnter,
       "     ",
       3,
       Look::Block,
       ""},
      {"EndFromBeyondText",
       "AB   ",
       5,
       0,
       {kEnd, kRight, kEnd},
       kEnter,
       "AB   ",
       3,
       Look::Block,
       ""},
      {"HomeGoesToFirstCell",
       "ABCDE",
       5,
       0,
       {kEnd, kHome},
       kEnter,
       "ABCDE",
       1,
       Look::Overwrite,
       ""},
      {"RightStopsOnLastCell",
       "ABCDE",
       5,
       0,
       {kEnd, kRight, kRight},
       kEnter,
       "ABCDE",
       5,
       Look::Overwrite,
       ""},
      {"LeftStopsOnFirstCell",
       "ABCDE",
       5,
       0,
       {kLeft, kRight, kLeft, kLeft},
       kEnter,
       "ABCDE",
       1,
       Look::Overwrite,
       ""},
      {"OtherSpecialKeysIgnored",
       "ABCDE",
       5,
       0,
       {kUp, kDown, kPgUp, kPgDn, Ext(59)},
       kEnter,
       "ABCDE",
       1,
       Look::Overwrite,
       ""},
      // Scan codes 97..122 (Ctrl-F4..F10, Alt-F1..F10 and the like) are not letters: in
      // capitals they would be Home, End, Left, Right, Insert and Delete.
      {"ScanCodesOfSmallLettersAreIgnored", "ABCD ", 5, 0, ThenExtended({kRight, kRight}, 97, 122),
       kEnter, "ABCD ", 3, Look::Overwrite, ""},
      {"EveryMarkCanBeTyped", "", 30, 0, {kAllMarks}, kEnter, kAllMarks, 30, Look::Overwrite, ""},
      {"RefusedCharacters",
       "",
       5,
       0,
       {":\"`", kTab, "\x01\x7f\x80\xc8\xff"},
       kEnter,
       "     ",
       1,
       Look::Block,
       ""},
      {"CaseModeOneStillRefusesMarks", "", 5, 1, {"`a:"}, kEnter, "a    ", 2, Look::Block, ""},
      {"EscKeepsEdits", "", 5, 0, {"AB"}, kEsc, "AB   ", 3, Look::Block, "EXIT"},
      {"EscOnUntouchedText", "HELLO", 5, 0, {}, kEsc, "HELLO", 1, Look::Overwrite, "EXIT"},
      {"WideFieldOfSixty",
       "",
       60,
       1,
       {"Hello there", kHome, kDel},
       kEnter,
       "ello there" + std::string(50, ' '),
       1,
       Look::Overwrite,
       ""},
  };
}

class EditFieldTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditFieldTable, BufferCursorAndStatus) {
  const EditCase& c = GetParam();
  EditorRig rig;
  Queue(rig.host, c.keys);
  rig.host.Key(c.exitKey);
  rig.game.edit.EditExitStatus = "unset";
  EditField(rig.game, kRow, kColumn, c.width, c.initial, c.caseMode);

  EXPECT_EQ(rig.game.edit.EditBuffer, c.buffer);
  EXPECT_EQ(rig.game.edit.EditExitStatus, c.status);

  // Before the exit key: every cell shows the buffer in light cyan but the cursor cell.
  ASSERT_TRUE(rig.host.beforeLast.has_value());
  const Page& before = *rig.host.beforeLast;
  for (int cell = 1; cell <= c.width; ++cell) {
    const unsigned char ch = static_cast<unsigned char>(c.buffer[cell - 1]);
    const int column = kColumn + cell - 1;
    if (cell != c.cursor) {
      EXPECT_TRUE(CellShows(before, kRow, column, ch, 11)) << "cell " << cell;
    } else if (c.look == Look::Block) {
      EXPECT_TRUE(CellShows(before, kRow, column, 219, 14)) << "cursor block on cell " << cell;
    } else {
      const int colour = c.look == Look::Insert ? 12 : 14;
      EXPECT_TRUE(CellShows(before, kRow, column, ch, colour)) << "cursor on cell " << cell;
    }
  }

  // Afterwards the whole field is redrawn in light cyan, without a cursor.
  for (int cell = 1; cell <= c.width; ++cell) {
    const unsigned char ch = static_cast<unsigned char>(c.buffer[cell - 1]);
    EXPECT_TRUE(CellShows(rig.machine.page(0), kRow, kColumn + cell - 1, ch, 11))
        << "final cell " << cell;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EditFieldTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditField, CellsOutsideTheFieldAreUntouched) {
  EditorRig rig;
  rig.machine.FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, 1);
  rig.host.Type("ABCDE\r");
  EditField(rig.game, kRow, kColumn, 5, "", 0);
  const Page& page = rig.machine.page(0);
  const int top = 14 * (kRow - 1);
  const int left = 8 * (kColumn - 1);
  EXPECT_EQ(page[top * kScreenWidth + left - 1], 1);     // just left of the field
  EXPECT_EQ(page[(top - 1) * kScreenWidth + left], 1);   // just above it
  EXPECT_EQ(page[(top + 14) * kScreenWidth + left], 1);  // just below it
}

TEST(EditField, EveryCallStartsInOverwriteOnFirstCell) {
  EditorRig rig;
  rig.host.Type("AB");
  rig.host.Key(kIns);
  rig.host.Key(kEnter);
  EditField(rig.game, kRow, kColumn, 5, "", 0);
  EXPECT_EQ(rig.game.edit.EditBuffer, "AB   ");
  // A second call starts in overwrite mode on the first cell.
  rig.host.Type("X\r");
  EditField(rig.game, kRow, kColumn, 5, rig.game.edit.EditBuffer, 0);
  EXPECT_EQ(rig.game.edit.EditBuffer, "XB   ");
}

// A caller's text of the wrong length is fitted to the field rather than running the
// cursor past the buffer.
TEST(EditField, TextOfWrongLengthIsFittedToTheField) {
  struct Fit {
    std::string initial;
    std::string buffer;  // after End and "Z"
  };
  for (const Fit& f : std::vector<Fit>{{"TOOLONGTEXT", "TOOLZ"}, {"AB", "ABZ  "}}) {
    EditorRig rig;
    rig.host.Key(kEnd);
    rig.host.Type("Z\r");
    EditField(rig.game, kRow, kColumn, 5, f.initial, 0);
    EXPECT_EQ(rig.game.edit.EditBuffer, f.buffer) << f.initial;
  }
}

TEST(EditField, ArgumentTextIsNotChanged) {
  EditorRig rig;
  const std::string text = "ABCDE";
  rig.host.Type("XYZ\r");
  EditField(rig.game, kRow, kColumn, 5, text, 0);
  EXPECT_EQ(text, "ABCDE");
  EXPECT_EQ(rig.game.edit.EditBuffer, "XYZDE");
}

}  // namespace
}  // namespace keth
