// Tests of the text grid: glyphs drawn opaquely into 8 x 14 cells at the cursor, cursor
// movement, line ends, and the bounds of rows and columns.
#include <gtest/gtest.h>

#include <string>

#include "machine/font.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::TestGame;

class TextOutput : public ::testing::Test {
 protected:
  void SetUp() override { m.SetGraphicsMode(); }

  // The cell (row, column) holds `character` in `colour` on colour 0, pixel for pixel.
  void ExpectCell(int row, int column, unsigned char character, int colour) const {
    // Rows and columns count from 1, so cell (22, 3) has its top left pixel at (16, 294).
    const int left = 8 * (column - 1), top = 14 * (row - 1);
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        // The highest bit of a font byte is the leftmost pixel. Pixels without ink must be 0,
        // which is what makes the text opaque.
        const bool ink = (kFont8x14[character][y] & (0x80 >> x)) != 0;
        ASSERT_EQ(m.Pixel(left + x, top + y), ink ? colour : 0)
            << "cell " << row << "," << column << " pixel " << x << "," << y;
      }
    }
  }

  TestGame t;
  // Bound to a member of t, so it has to be declared after t.
  Machine& m = t.machine;
};

TEST(Font, TableHoldsTheCodePageGlyphs) {
  for (int row = 0; row < kCellHeight; ++row) {
    EXPECT_EQ(kFont8x14[0][row], 0);
    EXPECT_EQ(kFont8x14[static_cast<unsigned char>(' ')][row], 0);
    EXPECT_EQ(kFont8x14[219][row], 0xFF);
  }
  // Distinct printable characters have distinct glyphs.
  for (int a = 33; a < 127; ++a) {
    for (int b = a + 1; b < 127; ++b) {
      // Built with an explicit length because glyph rows can be zero, which would end a C string
      // early.
      EXPECT_NE(std::string(reinterpret_cast<const char*>(kFont8x14[a]), kCellHeight),
                std::string(reinterpret_cast<const char*>(kFont8x14[b]), kCellHeight))
          << a << " " << b;
    }
  }
  // The lower half block fills rows 7..13 only, as code page 437 places it at 220.
  EXPECT_EQ(kFont8x14[220][0], 0);
  EXPECT_EQ(kFont8x14[220][13], 0xFF);
}

TEST_F(TextOutput, PrintTextDrawsEachCharacterIntoItsCell) {
  m.SetTextColour(14);
  m.MoveTextCursor(22, 3);
  // With false no line end follows, so the cursor stays right after the third character, in column
  // 6.
  m.PrintText("Ab9", false);
  ExpectCell(22, 3, 'A', 14);
  ExpectCell(22, 4, 'b', 14);
  ExpectCell(22, 5, '9', 14);
  EXPECT_EQ(m.textRow(), 22);
  EXPECT_EQ(m.textColumn(), 6);
}

TEST_F(TextOutput, CellsOfRowsTwentyTwoAndTwentyThreeCoverTheirPixelRows) {
  m.SetTextColour(10);
  m.MoveTextCursor(22, 1);
  // Character 219 is solid ink, so the whole cell can be checked: row 22 covers y from 14 * 21 =
  // 294 to 307.
  m.PrintText(std::string(1, static_cast<char>(219)));
  m.MoveTextCursor(23, 80);
  m.PrintText(std::string(1, static_cast<char>(219)));
  for (int y = 294; y <= 307; ++y)
    for (int x = 0; x <= 7; ++x) ASSERT_EQ(m.Pixel(x, y), 10);
  for (int y = 308; y <= 321; ++y)
    for (int x = 632; x <= 639; ++x) ASSERT_EQ(m.Pixel(x, y), 10);
  // These four points lie one pixel outside the two cells.
  EXPECT_EQ(m.Pixel(0, 293), 0);
  EXPECT_EQ(m.Pixel(8, 300), 0);
  EXPECT_EQ(m.Pixel(631, 315), 0);
  EXPECT_EQ(m.Pixel(635, 322), 0);
}

TEST_F(TextOutput, ABlankOverTextAndGraphicsErasesTheCell) {
  m.FillBox(0, 0, 639, 349, 9);
  m.MoveTextCursor(5, 10);
  m.PrintText("X", false);
  m.MoveTextCursor(5, 10);
  m.PrintText(" ", false);
  // A blank has no ink, so the cell must be all 0; the colour given here does not matter.
  ExpectCell(5, 10, ' ', 0);
  // The neighbouring cells keep the graphics.
  EXPECT_EQ(m.Pixel(71, 56), 9);
  EXPECT_EQ(m.Pixel(80, 56), 9);
  EXPECT_EQ(m.Pixel(75, 55), 9);
  EXPECT_EQ(m.Pixel(75, 70), 9);
}

TEST_F(TextOutput, TextKeepsItsColourUntilChanged) {
  m.SetTextColour(12, 0);
  m.PrintText("a");
  m.PrintText("b");
  ExpectCell(1, 1, 'a', 12);
  ExpectCell(2, 1, 'b', 12);
  EXPECT_EQ(m.textColour(), 12);
}

TEST_F(TextOutput, LineEndMovesToTheFirstColumnOfTheNextRow) {
  m.MoveTextCursor(7, 30);
  m.PrintText("abc");
  EXPECT_EQ(m.textRow(), 8);
  EXPECT_EQ(m.textColumn(), 1);
  // An empty text still ends its line and moves the cursor down; with false it does nothing.
  m.PrintText("");
  EXPECT_EQ(m.textRow(), 9);
  m.PrintText("", false);
  EXPECT_EQ(m.textRow(), 9);
  EXPECT_EQ(m.textColumn(), 1);
}

TEST_F(TextOutput, AFullRowThenALineEndMovesDownOnce) {
  m.MoveTextCursor(3, 1);
  m.PrintText(std::string(80, 'x'));
  // The 80th character already moves the cursor to row 4, and the line end must not add a second
  // step to row 5.
  EXPECT_EQ(m.textRow(), 4);
  EXPECT_EQ(m.textColumn(), 1);
}

TEST_F(TextOutput, TextPastColumnEightyContinuesOnTheNextRow) {
  m.MoveTextCursor(3, 79);
  m.PrintText("pqr", false);
  ExpectCell(3, 79, 'p', 15);
  ExpectCell(3, 80, 'q', 15);
  ExpectCell(4, 1, 'r', 15);
  EXPECT_EQ(m.textRow(), 4);
  EXPECT_EQ(m.textColumn(), 2);
}

TEST_F(TextOutput, TheLastRowDoesNotScroll) {
  m.MoveTextCursor(25, 78);
  m.PrintText("uvwxyz");
  ExpectCell(25, 78, 'u', 15);
  ExpectCell(25, 80, 'w', 15);
  // Past column 80 the text goes on at column 1 of the same row, so x, y and z land in columns 1
  // to 3.
  ExpectCell(25, 1, 'x', 15);
  ExpectCell(25, 3, 'z', 15);
  EXPECT_EQ(m.textRow(), 25);
  EXPECT_EQ(m.textColumn(), 1);
  // Had the screen scrolled, the text would be in row 24.
  ExpectCell(24, 1, ' ', 0);
}

TEST_F(TextOutput, AllCodesAreDrawnFromTheFontTable) {
  std::string all;
  // Control codes such as 10 and 13 are included: they are drawn as glyphs and do not move the
  // cursor. The 256 characters fill three rows and 16 cells of the fourth.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  m.MoveTextCursor(1, 1);
  m.PrintText(all, false);
  for (int c = 0; c < 256; ++c)
    ExpectCell(1 + c / 80, 1 + c % 80, static_cast<unsigned char>(c), 15);
}

TEST_F(TextOutput, CursorAndColourOutsideTheirRangesStop) {
  const int cursors[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-3, -3}};
  for (const auto& c : cursors) {
    try {
      m.MoveTextCursor(c[0], c[1]);
      ADD_FAILURE() << c[0] << "," << c[1];
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.text(), kIllegalFunctionCall);
    }
  }
  // A refused move or colour leaves the earlier setting in place.
  EXPECT_EQ(m.textRow(), 1);
  for (int colour : {-1, 16, 255}) {
    EXPECT_THROW(m.SetTextColour(colour), PlatformError) << colour;
  }
  EXPECT_EQ(m.textColour(), 15);
  // The far corner is still within range, so the limits 25 and 80 are inclusive.
  m.MoveTextCursor(25, 80);
  EXPECT_EQ(m.textRow(), 25);
  EXPECT_EQ(m.textColumn(), 80);
}

}  // namespace
}  // namespace keth
