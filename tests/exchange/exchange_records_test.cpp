// The exchange records byte for byte: the inbound record's fields, the two fields a new
// game writes back into it, the outbound reply and the cancel record.
#include "exchange/exchange_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/game.h"
#include "machine/platform_error.h"
#include "support/case_name.h"
#include "support/file_faults.h"
#include "support/test_host.h"

namespace keth {
namespace {

// Bytes 0..n-1 of every value, so that each offset of a record is recognisable.
std::string Pattern(std::size_t n) {
  std::string bytes(n, '\0');
  // 251 is prime and 7 is no multiple of it, so the values pass through all of 1..251 before they
  // repeat: byte 0 is 4, byte 1 is 11. No byte is zero, which keeps the pattern apart from the
  // zeros a missing file is read as.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251 + 1);
  return bytes;
}

// A game on a fresh drive that has the folder "\KETH\".
struct Station : test::TestGame {
  // The folder has to exist first: without it a write to the outbound file stops with "Path not
  // found", which a test below provokes with a plain TestGame.
  Station() : test::TestGame("C:\\ART\\") { std::filesystem::create_directories(drive / "KETH"); }
};

std::string Slice(const std::string& bytes, std::size_t offset, std::size_t width) {
  return bytes.substr(offset, width);
}

struct FieldCase {
  std::string text;
  std::string stored;
};

class StoreFieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(StoreFieldCases, CutsOrPadsToTheWidth) {
  std::string record = "abcdefghij";
  // The field covers positions 3 to 7, "defgh". The letters around it show that neither a short
  // nor a long text shifts or touches the neighbouring bytes.
  StoreField(record, RecordField{3, 5}, GetParam().text);
  EXPECT_EQ(record, "abc" + GetParam().stored + "ij");
  EXPECT_EQ(FieldText(record, RecordField{3, 5}), GetParam().stored);
}

// With a width of five the texts are empty, short, exact and too long. " A " shows that leading
// blanks are kept and the filling goes on the right.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoreFieldCases,
    ::testing::Values(FieldCase{"", "     "}, FieldCase{"AB", "AB   "}, FieldCase{"ABCDE", "ABCDE"},
                      FieldCase{"ABCDEFGH", "ABCDE"}, FieldCase{" A ", " A   "}),
    [](const auto& info) { return test::CaseName(info.index, info.param.text); });

TEST(FieldText, StaysInsideAShortRecord) {
  EXPECT_EQ(FieldText("abc", RecordField{2, 5}), "c");
  // A plain substr throws std::out_of_range for an offset past the end, so this case needs its own
  // answer, an empty text.
  EXPECT_EQ(FieldText("abc", RecordField{10, 5}), "");
}

TEST(ReadInRecord, TakesTheFirstRecordOfTheInboundFile) {
  Station t;
  // The 300 bytes beyond the record show that the read stops at the record length although the
  // file goes on.
  const std::string bytes = Pattern(kInRecordLength + 300);
  t.WriteFile("KETH/KETH-IN.DAT", bytes);
  ReadInRecord(t.game);
  EXPECT_EQ(t.game.mail.InRecord, bytes.substr(0, kInRecordLength));
  // Offsets and widths are plain numbers here, so a changed field constant fails the test.
  EXPECT_EQ(FieldText(t.game.mail.InRecord, kMessageKind), Slice(bytes, 40, 25));
  EXPECT_EQ(FieldText(t.game.mail.InRecord, kSenderName), Slice(bytes, 65, 25));
  EXPECT_EQ(FieldText(t.game.mail.InRecord, kInMessageText), Slice(bytes, 146, 1500));
  EXPECT_EQ(FieldText(t.game.mail.InRecord, kBbsCColumn), Slice(bytes, 1673, 3));
}

TEST(ReadInRecord, ReadsAMissingFileAsZeroBytesAndCreatesItEmpty) {
  Station t;
  ReadInRecord(t.game);
  EXPECT_EQ(t.game.mail.InRecord, std::string(kInRecordLength, '\0'));
  EXPECT_TRUE(std::filesystem::exists(t.drive / "KETH" / "KETH-IN.DAT"));
  EXPECT_EQ(t.ReadFile("KETH/KETH-IN.DAT"), "");
}

TEST(UpdateInRecord, ChangesOnlyThePacketNameAndTheCColumn) {
  Station t;
  const std::string bytes = Pattern(kInRecordLength + 40);
  t.WriteFile("KETH/KETH-IN.DAT", bytes);
  UpdateInRecord(t.game, "ABCDEFGH.QWK", "x1z");
  const std::string after = t.ReadFile("KETH/KETH-IN.DAT");
  // The loop below indexes both texts with one counter, so a different size has to end the test
  // here.
  ASSERT_EQ(after.size(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The packet name takes the 12 bytes 0..11 and the C column the 3 bytes 1673..1675.
    const bool written = i <= 11 || (i >= 1673 && i <= 1675);
    if (!written) {
      EXPECT_EQ(after[i], bytes[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(Slice(after, 0, 12), "ABCDEFGH.QWK");
  EXPECT_EQ(Slice(after, 1673, 3), "x1z");
}

TEST(UpdateInRecord, PadsAShortPacketNameAndCutsALongOne) {
  Station t;
  t.WriteFile("KETH/KETH-IN.DAT", Pattern(kInRecordLength));
  UpdateInRecord(t.game, "BBS01.QWK", "");
  EXPECT_EQ(Slice(t.ReadFile("KETH/KETH-IN.DAT"), 0, 12), "BBS01.QWK   ");
  EXPECT_EQ(Slice(t.ReadFile("KETH/KETH-IN.DAT"), 1673, 3), "   ");
  // The second call works on the file the first one left. Of the 15 characters the first 12 fit,
  // which ends the name at its full stop.
  UpdateInRecord(t.game, "TOOLONGNAME.NEW", "ABCD");
  EXPECT_EQ(Slice(t.ReadFile("KETH/KETH-IN.DAT"), 0, 12), "TOOLONGNAME.");
  EXPECT_EQ(Slice(t.ReadFile("KETH/KETH-IN.DAT"), 1673, 3), "ABC");
}

TEST(WriteOutRecord, LaysOutTextAddresseeAndStatus) {
  Station t;
  WriteOutRecord(t.game, "A:B:STOP", "BRAVO", "P");
  const std::string out = t.ReadFile("KETH/KETH-OUT.DAT");
  ASSERT_EQ(out.size(), static_cast<std::size_t>(kOutRecordLength));
  // 8 + 1492 characters make the text field of 1500, 5 + 20 the name field of 25, and the status
  // is the last byte: 1526 in all.
  EXPECT_EQ(out, "A:B:STOP" + std::string(1492, ' ') + "BRAVO" + std::string(20, ' ') + "P");
}

TEST(WriteOutRecord, CutsATooLongTextAndName) {
  Station t;
  WriteOutRecord(t.game, std::string(1600, 'T'), std::string(30, 'N'), "R");
  const std::string out = t.ReadFile("KETH/KETH-OUT.DAT");
  EXPECT_EQ(out, std::string(1500, 'T') + std::string(25, 'N') + "R");
}

TEST(WriteOutRecord, LeavesTheBytesAfterTheRecordOfALongerFile) {
  Station t;
  const std::string old = Pattern(kOutRecordLength + 100);
  t.WriteFile("KETH/KETH-OUT.DAT", old);
  WriteOutRecord(t.game, "X", "Y", "P");
  const std::string out = t.ReadFile("KETH/KETH-OUT.DAT");
  ASSERT_EQ(out.size(), old.size());
  // The record is written over the start of the file in place; the 100 bytes behind it must not be
  // truncated.
  EXPECT_EQ(out.substr(kOutRecordLength), old.substr(kOutRecordLength));
  EXPECT_EQ(out.substr(0, 2), "X ");
}

TEST(WriteOutRecord, StopsWithPathNotFoundWithoutTheFolder) {
  test::TestGame t("C:\\ART\\");
  try {
    WriteCancelRecord(t.game);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.text(), "Path not found");
  }
}

// The companion takes the outbound file as it finds it: on a full disk it holds a whole
// reply or nothing new, never the first part of one.
TEST(WriteOutRecord, OnAFullDiskLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nothing: the companion removed the old file
    std::size_t room;                   // bytes the disk has for the file
  };
  // A whole record needs 1526 bytes. Each room is smaller than that, and each old file is shorter
  // too, so every case has to grow the file and fail; the last one misses by a single byte.
  const Case cases[] = {{"new file, no room", std::nullopt, 0},
                        {"new file, room for most of it", std::nullopt, 1400},
                        {"shorter old file", std::string(300, 'o'), 1000},
                        {"old reply, room for one byte less", Pattern(1525), 1525}};
  for (const Case& c : cases) {
    Station t;
    // The old file is written before the full disk takes over the file calls, so the limit does
    // not apply to the setup.
    if (c.before) t.WriteFile("KETH/KETH-OUT.DAT", *c.before);
    test::FullDisk disk(c.room);
    t.machine.UseFileCalls(disk);
    try {
      WriteOutRecord(t.game, "A:B:STOP", "BRAVO", "P");
      // Unlike FAIL, this does not return, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.text(), "Disk full") << c.what;
      EXPECT_EQ(e.path(), "\\KETH\\KETH-OUT.DAT") << c.what;
    }
    EXPECT_EQ(t.ReadFile("KETH/KETH-OUT.DAT"), c.before.value_or("")) << c.what;
  }
}

TEST(WriteCancelRecord, IsBlanksAndC) {
  Station t;
  WriteOutRecord(t.game, "A REPLY", "BRAVO", "P");  // an earlier record is overwritten
  WriteCancelRecord(t.game);
  // Text and addressee are filled with blanks, so nothing of "A REPLY" or "BRAVO" stays behind the
  // C.
  EXPECT_EQ(t.ReadFile("KETH/KETH-OUT.DAT"), std::string(1500, ' ') + std::string(25, ' ') + "C");
}

}  // namespace
}  // namespace keth
