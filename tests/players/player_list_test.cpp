// The player list dialog: paging and the highlight, Enter and Esc, and the add, rename and
// delete commands with the player records they write; and the framed list box.
#include "players/player_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "machine/machine.h"
#include "players/config_file.h"
#include "support/case_name.h"
#include "support/station_support.h"

namespace keth {
namespace {

using test::kDown;
using test::kPgDn;
using test::kPgUp;
using test::kUp;
using test::PlayerName;
using test::PlayerRecordBytes;
using test::Station;

// Drives the player list dialog with keys prepared in advance: a test writes the configuration
// file, queues its keys and only then calls SelectPlayer, which runs until Enter or Esc closes it.
// The script must therefore end with such a key. Afterwards the returned name, the file bytes and
// the screens captured at single keys are compared. Paging is also tested without a dialog,
// through PageListKey on a ListPaging value, and the box through DrawListFrame.
std::vector<std::string> Players(int n, const std::string& prefix = "PLAYER ") {
  std::vector<std::string> records;
  for (int i = 1; i <= n; ++i) records.push_back(PlayerRecordBytes(prefix + std::to_string(i)));
  return records;
}

// A key script as a list of keys: one-character keys and extended keys by scan code.
struct Key {
  std::string text;
  // Both constructors convert implicitly, so a case can mix texts and scan codes in one list, such
  // as {kDown, "A", "NEW"}.
  Key(const char* typed) : text(typed) {}
  Key(int scanCode) : text(test::ScriptedHost::Extended(scanCode)) {}
};

void Press(Station& s, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    // An extended key is a NUL and its scan code, and these two bytes must arrive as one key.
    // Other text is typed letter by letter, so "ELEVEN" counts as six keys.
    if (key.text.size() == 2 && key.text[0] == '\0') {
      s.host.Key(key.text);
    } else {
      s.Type(key.text);
    }
  }
}

// The extended keys with scan codes 97..122 (Ctrl-F4..F10, Alt-F1..F10 and the like),
// then `keys`.
std::vector<Key> AfterSmallLetterScanCodes(const std::vector<Key>& keys) {
  std::vector<Key> all;
  // 97 to 122 are also the codes of a to z. If the dialog turned the whole key into capitals, scan
  // code 112 ('p') would become 80 ('P'), which is Cursor Down.
  for (int code = 97; code <= 122; ++code) all.emplace_back(code);
  all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

std::string Select(Station& s) {
  // The blanks in front belong to the prompt: ShowsTheFrameTextsAndThePage expects all 31
  // characters on text row 22.
  return SelectPlayer(s.game, "          Enter Player 2's Name", 2);
}

struct NavigationCase {
  const char* name;
  int players;
  std::vector<Key> keys;  // followed by Enter
  std::string chosen;     // without trailing blanks
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, EnterChoosesTheHighlightedEntry) {
  Station s;
  s.WriteConfig(Players(GetParam().players));
  Press(s, GetParam().keys);
  s.Enter();
  // Choosing a blank row is a valid answer and gives PlayerName(""), unlike Esc, for which
  // EscReturnsAnEmptyText expects "".
  EXPECT_EQ(Select(s), PlayerName(GetParam().chosen));
  EXPECT_EQ(s.game.flow.PlayerFlags[1], "Y");
  EXPECT_EQ(s.game.flow.PlayerFlags[2], "Y");
}

// A page has ten rows, and the chosen entry is the page's offset plus the row. With 23 players,
// two Page Downs give offset 20, and four Downs stop at row 3 because 20 + 3 is the last entry.
// Page Down can go on to pages without players, up to offset 90, where Enter chooses a blank name.
INSTANTIATE_TEST_SUITE_P(
    Keys, Navigation,
    ::testing::Values(
        NavigationCase{"FirstRow", 3, {}, "PLAYER 1"},
        NavigationCase{"DownDownUp", 3, {kDown, kDown, kUp}, "PLAYER 2"},
        NavigationCase{"UpOnTheFirstRow", 3, {kUp}, "PLAYER 1"},
        NavigationCase{
            "DownStopsAtTheLastEntry", 5, {kDown, kDown, kDown, kDown, kDown, kDown}, "PLAYER 5"},
        NavigationCase{"DownStopsAtRowTen", 15, std::vector<Key>(12, kDown), "PLAYER 10"},
        NavigationCase{
            "ThirdPageOfTwentyThree", 23, {kPgDn, kPgDn, kDown, kDown, kDown, kDown}, "PLAYER 23"},
        NavigationCase{"PageOfBlankRows", 23, {kPgDn, kPgDn, kPgDn, kDown}, ""},
        NavigationCase{"PageDownResetsTheRow", 23, {kDown, kDown, kPgDn}, "PLAYER 11"},
        NavigationCase{"PageUpOnTheFirstPage", 23, {kDown, kPgUp}, "PLAYER 2"},
        NavigationCase{"PageUpBack", 23, {kPgDn, kDown, kPgUp}, "PLAYER 1"},
        NavigationCase{"LastPage", 100, std::vector<Key>(12, kPgDn), "PLAYER 91"},
        NavigationCase{"EmptyList", 0, {kDown, kPgDn}, ""},
        NavigationCase{"OtherKeysIgnored", 3, {"x", "1", test::kF1, kDown, "?"}, "PLAYER 2"},
        // In capitals these scan codes would page and move the highlight.
        NavigationCase{"ScanCodesOfSmallLettersIgnored", 23, AfterSmallLetterScanCodes({kDown}),
                       "PLAYER 2"}),
    [](const auto& info) { return info.param.name; });

TEST(SelectPlayer, EscReturnsAnEmptyText) {
  Station s;
  s.WriteConfig(Players(3));
  Press(s, {kDown});
  s.Esc();
  EXPECT_EQ(Select(s), "");
  EXPECT_EQ(s.game.flow.PlayerFlags[2], "Y");
}

TEST(SelectPlayer, ListsTheFirstHundredValidPlayersOnly) {
  Station s;
  std::vector<std::string> records = Players(101);
  // The deleted record in front must not take up a place in the list, so PLAYER 100 is still entry
  // 100. PLAYER 101 no longer fits.
  records.insert(records.begin(), PlayerRecordBytes("GONE", 'Y'));
  s.WriteConfig(records);
  const std::string before = s.Config();
  // Nine pages down give offset 90, and the nine Downs further on lead from row 1 to row 10, which
  // is entry 100. The "A" between them must open no editor, or the Downs would go there.
  Press(s, std::vector<Key>(9, kPgDn));
  Press(s, {"A"});  // a full list takes no new player
  Press(s, std::vector<Key>(9, kDown));
  s.Enter();
  EXPECT_EQ(Select(s), PlayerName("PLAYER 100"));
  EXPECT_EQ(s.Config(), before);
}

TEST(SelectPlayer, ShowsTheFrameTextsAndThePage) {
  Station s;
  s.WriteConfig(Players(12));
  Press(s, {kDown, kPgDn});
  s.Enter();
  Select(s);
  // Keys count from 0, and the screen is the one seen when that key is taken. Key 1 is Page Down,
  // so only the Down before it has taken effect. List row 1 is on text row 8.
  const IndexedImage first = s.ScreenAtKey(1);  // after Down, on the first page
  EXPECT_EQ(e2e::ScreenText(first, 5, 26, 28), "Select A Player For New Game");
  EXPECT_EQ(e2e::ScreenText(first, 23, 23, 34), "Select Item From List (PG-Up/Down)");
  EXPECT_EQ(e2e::ScreenText(first, 7, 28, 25), "< Player Name           >");
  EXPECT_EQ(e2e::TextColourAt(first, 7, 28), 7);
  EXPECT_EQ(e2e::ScreenText(first, 22, 20, 31), "          Enter Player 2's Name");
  EXPECT_EQ(e2e::TextColourAt(first, 22, 30), 13);
  EXPECT_EQ(e2e::ScreenText(first, 19, 24, 24), "(A) Add New Valid Player");
  EXPECT_EQ(e2e::ScreenText(first, 20, 24, 24), "(E) Edit Existing Player");
  EXPECT_EQ(e2e::ScreenText(first, 21, 24, 26), "(D) Delete Existing Player");
  EXPECT_EQ(e2e::TextColourAt(first, 21, 25), 15);
  EXPECT_EQ(e2e::TextColourAt(first, 21, 28), 14);
  EXPECT_EQ(e2e::ScreenText(first, 8, 24, 12), "  1 PLAYER 1");
  EXPECT_EQ(e2e::ScreenText(first, 17, 24, 13), " 10 PLAYER 10");
  EXPECT_EQ(e2e::TextColourAt(first, 8, 24 + 2), 15);
  EXPECT_EQ(e2e::TextColourAt(first, 8, 28), 9);
  EXPECT_EQ(e2e::TextColourAt(first, 9, 28), 14);  // the highlight on row 2
  const IndexedImage second = s.ScreenAtKey(2);    // after Page Down
  EXPECT_EQ(e2e::ScreenText(second, 8, 24, 13), " 11 PLAYER 11");
  EXPECT_EQ(e2e::TextColourAt(second, 8, 28), 14);
  // Only 12 players exist, but the row for entry 13 still shows its number beside a blank name.
  EXPECT_EQ(e2e::ScreenText(second, 10, 24, 29), " 13                          ");
}

TEST(SelectPlayer, RemovesTheDialogWhenItCloses) {
  Station s;
  s.WriteConfig(Players(2));
  // Both pages start with the same picture, so anything the dialog leaves on one of them makes
  // them differ. The pixel check below also catches the case where both pages were changed alike.
  s.machine.FillBox(0, 0, 639, 349, 3);
  s.machine.CopyPage(0, 1);
  s.Enter();
  Select(s);
  EXPECT_EQ(s.machine.page(0), s.machine.page(1));
  EXPECT_EQ(s.machine.Pixel(300, 200), 3);
}

// ---- delete ----

struct DeleteCase {
  const char* name;
  int players;
  std::vector<Key> keys;  // ending with the delete command, followed by Enter
  long deletedRecord;     // 0: nothing deleted
  std::string chosen;
};

class Delete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(Delete, MarksTheRecordAndMovesTheHighlight) {
  Station s;
  s.WriteConfig(Players(GetParam().players));
  const std::string before = s.Config();
  Press(s, GetParam().keys);
  s.Enter();
  EXPECT_EQ(Select(s), PlayerName(GetParam().chosen));
  std::string expected = before;
  // The status is the second byte of a record: for record 4 that is 80 * 3 + 1 = 241. No other
  // byte may change, as these records have nothing after the name that a delete could clear.
  if (GetParam().deletedRecord > 0) expected[80 * (GetParam().deletedRecord - 1) + 1] = 'Y';
  EXPECT_EQ(s.Config(), expected);
}

// The highlight keeps its row when a later player moves up into it, and goes up one row when the
// last entry of several was deleted. When the only player of a page is deleted, that page stays
// with its blank first row, so Enter returns a blank name.
INSTANTIATE_TEST_SUITE_P(
    Keys, Delete,
    ::testing::Values(
        DeleteCase{"LastPlayerOnRowFour", 4, {kDown, kDown, kDown, "D"}, 4, "PLAYER 3"},
        DeleteCase{"MiddlePlayer", 4, {kDown, "D"}, 2, "PLAYER 3"},
        DeleteCase{"OnlyPlayer", 1, {"D"}, 1, ""},
        DeleteCase{"SmallLetter", 3, {"d"}, 1, "PLAYER 2"},
        DeleteCase{"BlankRow", 3, {kPgDn, "D"}, 0, ""},
        DeleteCase{"LastOnItsOwnPage", 11, {kPgDn, "D"}, 11, ""}),
    [](const auto& info) { return info.param.name; });

TEST(Delete, DeletesThenAddsAtTheEnd) {
  Station s;
  s.WriteConfig(Players(2));
  // The deletion frees a row in the list but no record in the file: NEW becomes record 3, starting
  // at byte 160, and the file has 240 bytes.
  Press(s, {"D", "A", "NEW", "\r"});
  s.Enter();
  Select(s);
  const std::string config = s.Config();
  ASSERT_EQ(config.size(), 240u);
  EXPECT_EQ(config.substr(0, 80), PlayerRecordBytes("PLAYER 1", 'Y'));
  EXPECT_EQ(config.substr(160, 80), PlayerRecordBytes("NEW"));
}

// ---- rename ----

struct RenameCase {
  const char* name;
  std::vector<Key> keys;  // after "E"
  std::string record2;    // the name in record 2 afterwards
};

class Rename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(Rename, WritesTheEditedNameUnlessLeftOrCleared) {
  Station s;
  s.WriteConfig({PlayerRecordBytes("ALPHA"), PlayerRecordBytes("BRAVO") + std::string()});
  // Down moves to BRAVO, so the editor must change record 2 and not the first one.
  Press(s, {kDown, "E"});
  Press(s, GetParam().keys);
  s.Enter();
  // The dialog returns the name as edited, so its list has to follow the file after a rename.
  EXPECT_EQ(Select(s), PlayerName(GetParam().record2));
  EXPECT_EQ(s.Config().substr(80, 80), PlayerRecordBytes(GetParam().record2));
}

// The editor starts on the first letter and types over the old name: ZED on BRAVO leaves the last
// two letters and gives ZEDVO. Esc drops what was typed.
INSTANTIATE_TEST_SUITE_P(
    Keys, Rename,
    ::testing::Values(RenameCase{"Overwrite", {"ZED", "\r"}, "ZEDVO"},
                      RenameCase{"SmallLettersInCapitals", {"ch", "\r"}, "CHAVO"},
                      RenameCase{"EscWritesNothing", {"ZED", "\x1b"}, "BRAVO"},
                      RenameCase{"ClearedWritesNothing",
                                 {test::ScriptedHost::Extended(83).c_str(), "\r"},
                                 "BRAVO"}),
    [](const auto& info) { return info.param.name; });

TEST(Rename, ClearsDataAfterTheName) {
  Station s;
  std::string record = PlayerRecordBytes("ALPHA");
  // The name ends at byte 26, so this text lies in the part behind it, which a rename fills with
  // blanks.
  record.replace(30, 5, "EXTRA");
  s.WriteConfig({record});
  Press(s, {"e", "B", "\r"});
  s.Enter();
  EXPECT_EQ(Select(s), PlayerName("BLPHA"));
  EXPECT_EQ(s.Config(), PlayerRecordBytes("BLPHA"));
}

TEST(Rename, IgnoresABlankRow) {
  Station s;
  s.WriteConfig(Players(1));
  const std::string before = s.Config();
  Press(s, {kPgDn, "E", "\r"});  // no editor opens, so this Enter closes the dialog
  EXPECT_EQ(Select(s), PlayerName(""));
  EXPECT_EQ(s.Config(), before);
}

// ---- add ----

TEST(Add, AppendsTheNewPlayerInCapitals) {
  Station s;
  s.WriteConfig(Players(2));
  Press(s, {kDown, "a", "new one", "\r"});
  s.Enter();
  EXPECT_EQ(Select(s), PlayerName("PLAYER 2"));  // the highlight does not move
  EXPECT_EQ(s.Config().substr(160), PlayerRecordBytes("NEW ONE"));
}

// The page turns to the first blank row; row 5 of that page is blank, so the highlight
// goes to the new player instead of leaving Enter to end the set-up unseen.
TEST(Add, EditsInTheFirstBlankRowOfTheNextPageWhenThisOneIsFull) {
  Station s;
  s.WriteConfig(Players(10));
  // The Downs are keys 0 to 3, "A" is key 4, the six letters are keys 5 to 10, and the Enter that
  // ends the editor is key 11. The Enter that chooses is therefore key 12.
  Press(s, {kDown, kDown, kDown, kDown, "A", "ELEVEN", "\r"});
  s.Enter();
  EXPECT_EQ(Select(s), PlayerName("ELEVEN"));
  EXPECT_EQ(s.Config().substr(800), PlayerRecordBytes("ELEVEN"));
  const IndexedImage editing = s.ScreenAtKey(5);  // the first letter typed
  EXPECT_EQ(e2e::ScreenText(editing, 8, 24, 4), " 11(");
  EXPECT_EQ(e2e::ScreenText(editing, 8, 53, 1), ")");
  const IndexedImage added = s.ScreenAtKey(12);  // the Enter that chooses
  EXPECT_EQ(e2e::ScreenText(added, 8, 24, 12), " 11 ELEVEN  ");
  EXPECT_EQ(e2e::TextColourAt(added, 8, 28), 14);  // highlighted
}

// Leaving the new name with Esc, or blank, on a page that holds no player yet puts the
// page and the highlight back where they were.
TEST(Add, LeftOnAnEmptyPageGoesBackToThePageBefore) {
  // Both ways of leaving must behave alike: Esc, and Enter on a name that is still blank. Either
  // is key 5, so the Enter that chooses is key 6.
  for (const char* leave : {"\x1b", "\r"}) {
    Station s;
    s.WriteConfig(Players(10));
    Press(s, {kDown, kDown, kDown, kDown, "A", leave});
    s.Enter();
    EXPECT_EQ(Select(s), PlayerName("PLAYER 5"));
    EXPECT_EQ(s.Config().size(), 800u);           // nothing written
    const IndexedImage after = s.ScreenAtKey(6);  // the Enter that chooses
    EXPECT_EQ(e2e::ScreenText(after, 8, 24, 12), "  1 PLAYER 1");
    EXPECT_EQ(e2e::TextColourAt(after, 12, 28), 14);  // row 5 highlighted
  }
}

TEST(Add, StartsFromTheFirstPageWhenTheListEndsBeforeThisPage) {
  Station s;
  s.WriteConfig(Players(3));
  // Two pages down give offset 20, far behind the three players. The first blank row is entry 4,
  // so the dialog returns to page 1 to edit it. The "D" is taken there as a letter of the name and
  // not as the delete command.
  Press(s, {kPgDn, kPgDn, "A", "D", "\r"});
  s.Enter();
  EXPECT_EQ(Select(s), PlayerName("PLAYER 1"));  // page 1 again, row 1
  EXPECT_EQ(s.Config().substr(240), PlayerRecordBytes("D"));
  EXPECT_EQ(e2e::ScreenText(s.ScreenAtKey(5), 11, 24, 6), "  4 D ");
}

TEST(Add, IntoAnEmptyList) {
  Station s;
  Press(s, {"A", "FIRST", "\r"});
  s.Enter();
  // The highlighted first row was blank and now holds the new player, so Enter chooses FIRST
  // without any cursor key.
  EXPECT_EQ(Select(s), PlayerName("FIRST"));
  EXPECT_EQ(s.Config(), PlayerRecordBytes("FIRST"));
}

TEST(Add, EscOrBlanksWriteNothing) {
  Station s;
  s.WriteConfig(Players(1));
  // The first editor is left with Esc after a letter, the second with Enter on a blank name. The
  // dialog must go on taking commands after each, and the Enter queued next closes it.
  Press(s, {"A", "X", "\x1b", "A", "\r"});
  s.Enter();
  Select(s);
  EXPECT_EQ(s.Config(), PlayerRecordBytes("PLAYER 1"));
}

// ---- paging on its own ----

struct PagingCase {
  // `offset` is the number of entries before the page and `row` runs from 1 to 10, so the
  // highlighted entry is offset + row.
  int offset, row, count;
  int scanCode;
  int newOffset, newRow;
  bool redraw;
};

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, MovesWithinTheLimits) {
  const PagingCase& c = GetParam();
  ListPaging paging{c.offset, c.row};
  // PageListKey changes `paging` in place and returns whether the list has to be drawn again.
  EXPECT_EQ(PageListKey(paging, test::ScriptedHost::Extended(c.scanCode), c.count, KeyTable{}),
            c.redraw);
  EXPECT_EQ(paging.offset, c.newOffset);
  EXPECT_EQ(paging.row, c.newRow);
}

// Page Up at offset 0 and Page Down at offset 90 ask for a redraw although nothing moves, while Up
// and Down at a limit do not. Page Down ignores the count: with 5 entries it still goes from
// offset 80 to 90. Down stops at row 10 or at the last entry, as with 20 + 3 = 23.
INSTANTIATE_TEST_SUITE_P(
    Keys, Paging,
    ::testing::Values(
        PagingCase{0, 3, 50, kPgUp, 0, 3, true}, PagingCase{10, 3, 50, kPgUp, 0, 1, true},
        PagingCase{80, 3, 5, kPgDn, 90, 1, true}, PagingCase{90, 3, 5, kPgDn, 90, 3, true},
        PagingCase{0, 1, 5, kUp, 0, 1, false}, PagingCase{0, 2, 5, kUp, 0, 1, true},
        PagingCase{0, 4, 5, kDown, 0, 5, true}, PagingCase{0, 5, 5, kDown, 0, 5, false},
        PagingCase{0, 10, 50, kDown, 0, 10, false}, PagingCase{20, 3, 23, kDown, 20, 3, false},
        PagingCase{0, 1, 5, 71, 0, 1, false}),
    [](const auto& info) {
      const PagingCase& c = info.param;
      return test::CaseName(info.index, "offset " + std::to_string(c.offset) + " row " +
                                            std::to_string(c.row) + " key " +
                                            std::to_string(c.scanCode));
    });

// ---- the frame ----

TEST(DrawListFrame, ClearsFramesAndOutlinesTheBox) {
  Station s;
  // Colour 6 is neither the frame's 15 nor the 0 of the inside and the outline, so each pixel
  // below tells which step drew it last.
  s.machine.FillBox(0, 0, 639, 349, 6);
  // The box is given as top, left, bottom, right (40, 125, 330, 500), whereas Pixel takes x first.
  // The corner at the top left is therefore Pixel(125, 40).
  DrawListFrame(s.game, 40, 125, 330, 500, 15, "TITLE", "SUB", 5, 26, 0, 23);
  Machine& m = s.machine;
  EXPECT_EQ(m.Pixel(125, 40), 15);
  EXPECT_EQ(m.Pixel(500, 330), 15);
  EXPECT_EQ(m.Pixel(124, 100), 0);  // dark outline one pixel outside
  EXPECT_EQ(m.Pixel(501, 100), 0);
  EXPECT_EQ(m.Pixel(123, 100), 6);  // the picture beyond stays
  EXPECT_EQ(m.Pixel(300, 250), 0);  // the inside is cleared
  const IndexedImage screen = s.Screen();
  EXPECT_EQ(e2e::ScreenText(screen, 5, 26, 5), "TITLE");
  EXPECT_EQ(e2e::TextColourAt(screen, 5, 26), 15);
  EXPECT_EQ(e2e::ScreenText(screen, 23, 23, 3), "   ");  // subtitle row 0: not shown
}

}  // namespace
}  // namespace keth
