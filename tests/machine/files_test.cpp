// Tests of DOS paths inside the drive folder and of record files: numbering, reading
// past the end, partial records, the error texts, and what reaches the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "machine/machine.h"
#include "machine/platform_error.h"
#include "support/test_host.h"

namespace keth {
namespace {

namespace fs = std::filesystem;
using test::TestGame;

// Checks how DOS paths map to host files below the drive folder, and how record files behave on
// disk. The path tests plant a small tree with mixed-case names and resolve DOS spellings against
// it. The record tests open a file as number 1, read and write blocks by record number, and
// compare the bytes on disk, usually after CloseAllFiles. FailureOf turns a thrown PlatformError
// into its text and path, so refusals can be listed in tables beside calls that succeed.
struct Failure {
  std::string text, path;
};

// Returns "(none)" when nothing is thrown, which the tables use as the expected text for success.
// Exceptions of other types pass through.
Failure FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& e) {
    return {e.text(), e.path()};
  }
  return {"(none)", ""};
}

// Compares the paths as text after folding "." and "..", without touching the disk: with root /d,
// the path /d/../x becomes /x and fails.
bool Inside(const fs::path& root, const fs::path& path) {
  const auto r = root.lexically_normal().string(), p = path.lexically_normal().string();
  return p.compare(0, r.size(), r) == 0;
}

class DosPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names mix cases on purpose, so the host spelling differs from the upper-case DOS one and
    // a plain lookup on a case-sensitive disk would miss it.
    t.WriteFile("Keth/Keth-In.Dat", "in");
    t.WriteFile("ART/board.001", "b");
    t.WriteFile("B.001", "root");
  }
  TestGame t;
  Machine& m = t.machine;
};

TEST_F(DosPaths, ExistingNamesMatchInAnyCaseWithEitherSeparator) {
  struct Case {
    std::string dos, host;
  };
  // Apart from case and separators, the rows show that any drive letter leads to the same folder,
  // doubled separators count as one, trailing blanks are dropped, and ".." at the root stays
  // there.
  const Case cases[] = {
      {"\\KETH\\KETH-IN.DAT", "Keth/Keth-In.Dat"},
      {"C:\\KETH\\KETH-IN.DAT", "Keth/Keth-In.Dat"},
      {"c:/keth/keth-in.dat", "Keth/Keth-In.Dat"},
      {"\\keth\\..\\ART\\.\\BOARD.001", "ART/board.001"},
      {"ART\\BOARD.001", "ART/board.001"},
      {"B.001", "B.001"},
      {"\\\\KETH\\\\KETH-IN.DAT", "Keth/Keth-In.Dat"},
      {"..\\..\\..\\b.001", "B.001"},
      {"d:b.001", "B.001"},
      {"\\KETH  \\KETH-IN.DAT ", "Keth/Keth-In.Dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(m.ResolvePath(c.dos, false), t.drive / c.host) << c.dos;
}

TEST_F(DosPaths, ANewFileIsNamedAsGivenInsideTheExistingFolder) {
  EXPECT_EQ(m.ResolvePath("\\keth\\New-Out.DAT", true), t.drive / "Keth" / "New-Out.DAT");
  // Even when creating, an existing file keeps its spelling on disk; otherwise a second file
  // differing only in case would appear.
  EXPECT_EQ(m.ResolvePath("\\keth\\keth-in.dat", true), t.drive / "Keth" / "Keth-In.Dat");
}

TEST_F(DosPaths, MissingPiecesGiveFileOrPathNotFoundWithTheDosPath) {
  struct Case {
    std::string dos;
    bool forCreate;
    std::string text;
  };
  // A missing last name gives File not found, but a missing folder gives Path not found even when
  // creating. B.001 is a file, so it cannot serve as a folder.
  const Case cases[] = {
      {"\\KETH\\NOPE.DAT", false, kFileNotFound}, {"\\NOKETH\\X.DAT", false, kPathNotFound},
      {"\\NOKETH\\X.DAT", true, kPathNotFound},   {"\\B.001\\X", true, kPathNotFound},
      {"\\ART\\DEEP\\X", true, kPathNotFound},
  };
  for (const Case& c : cases) {
    const Failure f = FailureOf([&] { m.ResolvePath(c.dos, c.forCreate); });
    EXPECT_EQ(f.text, c.text) << c.dos;
    // The error carries the DOS path as the caller wrote it, not the host path.
    EXPECT_EQ(f.path, c.dos);
  }
}

TEST_F(DosPaths, NoPathLeavesTheDriveFolder) {
  const std::string hostile[] = {"..",
                                 "..\\..",
                                 "\\..\\..\\etc\\passwd",
                                 "../../../../tmp",
                                 "\\KETH\\..\\..\\..\\x",
                                 "C:..\\..\\y",
                                 "/",
                                 "",
                                 "C:",
                                 "...\\z",
                                 "KETH/../../../B.001"};
  for (const auto& dos : hostile) {
    // Two outcomes pass: a path inside the drive folder, or Path not found. Any other error text
    // fails.
    try {
      EXPECT_TRUE(Inside(t.drive, m.ResolvePath(dos, true))) << dos;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.text(), kPathNotFound) << dos;
    }
  }
}

TEST_F(DosPaths, ControlCharactersInANameAreRefused) {
  // The length 3 is given because the literal would otherwise end at its zero byte.
  EXPECT_EQ(FailureOf([&] { m.ResolvePath(std::string("A\0B", 3), true); }).text, "Bad file name");
}

class RecordFiles : public ::testing::Test {
 protected:
  TestGame t;
  Machine& m = t.machine;
};

TEST_F(RecordFiles, ANewFileIsCreatedEmptyAndReadsAsZeros) {
  m.OpenRecordFile("\\NEW.DAT", 1, 80);
  EXPECT_EQ(m.FileLength(1), 0u);
  std::string block(80, 'x');
  // Record 3 would start at byte 160 of an empty file. The read succeeds and must overwrite every
  // 'x' with zero.
  m.ReadRecord(3, block);
  EXPECT_EQ(block, std::string(80, '\0'));
  m.CloseAllFiles();
  EXPECT_TRUE(fs::exists(t.drive / "NEW.DAT"));
  // Reading past the end must not make the file longer.
  EXPECT_EQ(fs::file_size(t.drive / "NEW.DAT"), 0u);
}

TEST_F(RecordFiles, RecordsAreNumberedFromOne) {
  m.OpenRecordFile("R.DAT", 1, 4);
  m.WriteRecord(2, "bbbb");
  m.WriteRecord(1, "aaaa");
  m.WriteRecord(4, "dddd");
  // Record n starts at (n - 1) * 4, so record 4 fills bytes 12 to 15 and the length is 16,
  // although record 3 was never written.
  EXPECT_EQ(m.FileLength(1), 16u);
  std::string block(4, ' ');
  m.ReadRecord(3, block);
  EXPECT_EQ(block, std::string(4, '\0'));
  m.ReadRecord(2, block);
  EXPECT_EQ(block, "bbbb");
  m.CloseAllFiles();
  EXPECT_EQ(t.ReadFile("R.DAT"), std::string("aaaabbbb\0\0\0\0dddd", 16));
}

TEST_F(RecordFiles, ARecordPartlyPastTheEndReadsZerosForTheRest) {
  t.WriteFile("P.DAT", "12345");
  m.OpenRecordFile("P.DAT", 1, 8);
  std::string block(8, 'x');
  m.ReadRecord(1, block);
  EXPECT_EQ(block, std::string("12345\0\0\0", 8));
}

TEST_F(RecordFiles, AShortBlockWritesOnlyItsOwnBytes) {
  const std::string old(2000, 'o');
  t.WriteFile("KETH/KETH-OUT.DAT", old);
  m.OpenRecordFile("\\KETH\\KETH-OUT.DAT", 1, 1676);
  m.WriteRecord(1, std::string(1526, 'n'));
  EXPECT_EQ(m.FileLength(1), 2000u);
  m.CloseAllFiles();
  // The record is 1676 bytes long but only 1526 are given. The rest is neither padded nor cleared,
  // so 2000 - 1526 = 474 old bytes remain.
  EXPECT_EQ(t.ReadFile("KETH/KETH-OUT.DAT"), std::string(1526, 'n') + std::string(474, 'o'));
}

TEST_F(RecordFiles, OpeningNeitherTruncatesNorChangesAFile) {
  t.WriteFile("K.DAT", "keep me");
  m.OpenRecordFile("k.dat", 1, 100);
  EXPECT_EQ(m.FileLength(1), 7u);
  m.CloseAllFiles();
  EXPECT_EQ(t.ReadFile("K.DAT"), "keep me");
}

TEST_F(RecordFiles, BadRecordNumbersAndLengthsStop) {
  m.OpenRecordFile("B.DAT", 1, 10);
  std::string block(10, 'x');
  struct Case {
    long record;
    std::size_t bytes;
    std::string text;
  };
  // The largest record number accepted is 16777215. It is tried with an empty block, because real
  // data there would land some 168 million bytes into the file. Eleven bytes exceed the record
  // length of 10.
  const Case cases[] = {
      {0, 10, kBadRecordNumber}, {-1, 10, kBadRecordNumber}, {16777216, 10, kBadRecordNumber},
      {1, 11, kBadRecordLength}, {1, 10, "(none)"},          {16777215, 0, "(none)"}};
  for (const Case& c : cases) {
    std::string read(c.bytes, 'r');
    EXPECT_EQ(FailureOf([&] { m.ReadRecord(c.record, read); }).text, c.text) << c.record;
    EXPECT_EQ(FailureOf([&] { m.WriteRecord(c.record, std::string(c.bytes, 'w')); }).text, c.text)
        << c.record;
  }
  EXPECT_EQ(FailureOf([&] { m.WriteRecord(0, "x"); }).path, "B.DAT");
}

TEST_F(RecordFiles, OperationsWithoutAnOpenFileStop) {
  std::string block(4, ' ');
  EXPECT_EQ(FailureOf([&] { m.ReadRecord(1, block); }).text, "Bad file number");
  EXPECT_EQ(FailureOf([&] { m.WriteRecord(1, block); }).text, "Bad file number");
  EXPECT_EQ(FailureOf([&] { m.FileLength(1); }).text, "Bad file number");
  m.OpenRecordFile("F.DAT", 1, 4);
  // File 1 is open, so this shows that the number itself is compared.
  EXPECT_EQ(FailureOf([&] { m.FileLength(2); }).text, "Bad file number");
  m.CloseAllFiles();
  // Closing again with nothing open is allowed.
  m.CloseAllFiles();
  EXPECT_EQ(FailureOf([&] { m.FileLength(1); }).text, "Bad file number");
}

TEST_F(RecordFiles, OpeningAnotherFileClosesTheFirst) {
  m.OpenRecordFile("ONE.DAT", 1, 3);
  m.WriteRecord(1, "one");
  m.OpenRecordFile("TWO.DAT", 1, 3);
  // Read before CloseAllFiles, so opening the second file must itself have brought the first one's
  // data to disk.
  EXPECT_EQ(t.ReadFile("ONE.DAT"), "one");
  m.WriteRecord(1, "two");
  m.CloseAllFiles();
  EXPECT_EQ(t.ReadFile("ONE.DAT"), "one");
  EXPECT_EQ(t.ReadFile("TWO.DAT"), "two");
}

TEST_F(RecordFiles, OpenRefusesBadFileNumbersAndRecordLengths) {
  EXPECT_EQ(FailureOf([&] { m.OpenRecordFile("X.DAT", 0, 10); }).text, "Bad file number");
  EXPECT_EQ(FailureOf([&] { m.OpenRecordFile("X.DAT", 1, 0); }).text, kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([&] { m.OpenRecordFile("X.DAT", 1, 40000); }).text, kIllegalFunctionCall);
  // The arguments have to be checked before the file is created, or a refused call would leave an
  // empty file behind.
  EXPECT_FALSE(fs::exists(t.drive / "X.DAT"));
}

TEST_F(RecordFiles, HostFailuresGiveTheMachineTexts) {
  fs::create_directories(t.drive / "DIR");
  EXPECT_EQ(FailureOf([&] { m.OpenRecordFile("\\NODIR\\X.DAT", 1, 10); }).text, kPathNotFound);
  // The name exists but is a folder, which gives a different text from a missing one.
  EXPECT_EQ(FailureOf([&] { m.OpenRecordFile("\\DIR", 1, 10); }).text, "Path/File access error");
}

TEST_F(RecordFiles, AFullDiskStopsTheWriteWithDiskFull) {
  // On Linux this device fails each write with "no space left"; systems without it skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", t.drive / "FULL.DAT");
  m.OpenRecordFile("FULL.DAT", 1, 100);
  // Opening succeeds and the write itself must report the failure, so the data cannot wait in a
  // buffer until the file is closed.
  const Failure f = FailureOf([&] { m.WriteRecord(1, std::string(100, 'x')); });
  EXPECT_EQ(f.text, kDiskFull);
  EXPECT_EQ(f.path, "FULL.DAT");
}

}  // namespace
}  // namespace keth
