// Record files when the host's disk fails: a full disk or a broken write leaves the file
// as it was, a read-only drive still reads, and every stop names the host path.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "machine/platform_error.h"
#include "support/file_faults.h"
#include "support/test_host.h"

namespace keth {
namespace {

namespace fs = std::filesystem;
using test::TestGame;

// The three parts of a PlatformError: its message, the DOS path the program used and the host path
// behind it.
struct Stop {
  std::string text, path, hostPath;
};

// Turns a thrown PlatformError into a value that can be compared. An action that does not stop
// gives "(none)", which matches no expected text, and an exception of another type passes through
// and fails the test.
Stop StopOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& e) {
    return {e.text(), e.path(), e.hostPath()};
  }
  return {"(none)", "", ""};
}

// ---- a write that does not land whole ----

struct WriteFault {
  const char* name;
  std::string before;  // the file before the write
  long record;         // written with 80-byte records
  // A factory and not a finished object, so that each run gets its own disk; the caller owns the
  // result.
  std::function<FileCalls*()> calls;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of a dump of the struct's bytes, so it has to stay in the namespace of WriteFault.
void PrintTo(const WriteFault& fault, std::ostream* out) {
  *out << fault.name;
}

class WriteFaults : public ::testing::TestWithParam<WriteFault> {};

TEST_P(WriteFaults, LeaveTheFileAsItWas) {
  const WriteFault& c = GetParam();
  TestGame t;
  t.WriteFile("KETH/KETH-CFG.DAT", c.before);
  // Takes ownership of the raw pointer. Being declared after t, the disk is destroyed before the
  // machine, and CloseAllFiles below runs while it still exists.
  std::unique_ptr<FileCalls> calls(c.calls());
  // Put in place only after the starting file has been written, so that the fault hits the record
  // write and not the setup.
  t.machine.UseFileCalls(*calls);
  t.machine.OpenRecordFile("\\KETH\\KETH-CFG.DAT", 1, 80);
  // N occurs in none of the starting records, so a single byte left behind would show.
  const Stop stop = StopOf([&] { t.machine.WriteRecord(c.record, std::string(80, 'N')); });
  EXPECT_EQ(stop.text, c.text);
  EXPECT_EQ(stop.path, "\\KETH\\KETH-CFG.DAT");
  EXPECT_EQ(stop.hostPath, (t.drive / "KETH" / "KETH-CFG.DAT").string());
  // Checked twice: here the length the machine reports for the open file, and after closing the
  // bytes on the disk.
  EXPECT_EQ(t.machine.FileLength(1), c.before.size());
  t.machine.CloseAllFiles();
  EXPECT_EQ(t.ReadFile("KETH/KETH-CFG.DAT"), c.before);
}

// 240 bytes, with a different letter for each record so that a misplaced read or write can be told
// apart.
const std::string kThreeRecords =
    std::string(80, 'A') + std::string(80, 'B') + std::string(80, 'C');

// The number given to FullDisk is the size in bytes at which the file can grow no more, so 280
// leaves 40 bytes after the 240 there. Record 9 starts at byte 640, so under a limit of 700 its
// first 60 bytes would land beyond a gap of 400. For the overwrites, cutting the file back is not
// enough: the old bytes of the record have to be put back.
INSTANTIATE_TEST_SUITE_P(
    Disks, WriteFaults,
    ::testing::Values(
        // an appended record of which 0, 40 or 79 bytes would land
        WriteFault{"FullAtTheEnd", kThreeRecords, 4, [] { return new test::FullDisk(240); },
                   kDiskFull},
        WriteFault{"HalfARecordFits", kThreeRecords, 4, [] { return new test::FullDisk(280); },
                   kDiskFull},
        WriteFault{"AllButOneByteFits", kThreeRecords, 4, [] { return new test::FullDisk(319); },
                   kDiskFull},
        WriteFault{"FirstRecordOfAnEmptyFile", "", 1, [] { return new test::FullDisk(40); },
                   kDiskFull},
        // a record past the end leaves a gap that must go as well
        WriteFault{"PastTheEnd", kThreeRecords, 9, [] { return new test::FullDisk(700); },
                   kDiskFull},
        // overwriting a record in the middle, broken off after 30 bytes
        WriteFault{"BrokenOverwrite", kThreeRecords, 2,
                   [] { return new test::BrokenWrite(30, EIO); }, "Device I/O error"},
        WriteFault{"BrokenOverwriteDiskFull", kThreeRecords, 3,
                   [] { return new test::BrokenWrite(50, ENOSPC); }, kDiskFull},
        // every byte written, but the disk says it is full when they are to reach it
        WriteFault{"FullWhenSynced", kThreeRecords, 4, [] { return new test::FullOnSync(); },
                   kDiskFull},
        WriteFault{"FullWhenSyncedOverwrite", kThreeRecords, 1,
                   [] { return new test::FullOnSync(); }, kDiskFull}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteFaults, AWriteThatFitsLandsWhole) {
  TestGame t;
  t.WriteFile("R.DAT", kThreeRecords);
  // Exactly 4 * 80 bytes, the counterpart of the 319 case above: one byte more and the same write
  // goes through.
  test::FullDisk disk(320);
  t.machine.UseFileCalls(disk);
  t.machine.OpenRecordFile("R.DAT", 1, 80);
  t.machine.WriteRecord(4, std::string(80, 'D'));
  t.machine.CloseAllFiles();
  EXPECT_EQ(t.ReadFile("R.DAT"), kThreeRecords + std::string(80, 'D'));
}

TEST(WriteFaults, ReadsAfterARefusedWriteSeeTheOldBytes) {
  TestGame t;
  t.WriteFile("R.DAT", kThreeRecords);
  // Breaks off after 10 bytes, so without the old bytes put back record 2 would read as ten x and
  // seventy B.
  test::BrokenWrite broken(10, EIO);
  t.machine.UseFileCalls(broken);
  t.machine.OpenRecordFile("R.DAT", 1, 80);
  std::string record(80, ' ');
  t.machine.ReadRecord(2, record);  // the read-ahead holds the old bytes now
  EXPECT_EQ(StopOf([&] { t.machine.WriteRecord(2, std::string(80, 'x')); }).text,
            "Device I/O error");
  t.machine.ReadRecord(2, record);
  EXPECT_EQ(record, std::string(80, 'B'));
}

TEST(WriteFaults, ReadsAfterAWriteSeeTheNewBytes) {
  TestGame t;
  t.WriteFile("R.DAT", kThreeRecords);
  t.machine.OpenRecordFile("R.DAT", 1, 80);
  std::string record(80, ' ');
  // Reading record 1 first may bring record 2 into the read-ahead as well; the write that follows
  // must not leave those old bytes to be read.
  t.machine.ReadRecord(1, record);
  t.machine.WriteRecord(2, std::string(80, 'x'));
  t.machine.ReadRecord(2, record);
  EXPECT_EQ(record, std::string(80, 'x'));
  // Record 5 starts at byte 320 while the file ends at 240, so record 4 comes into being as a gap
  // that reads as zero bytes.
  t.machine.WriteRecord(5, std::string(80, 'y'));
  t.machine.ReadRecord(4, record);
  EXPECT_EQ(record, std::string(80, '\0'));
  t.machine.ReadRecord(5, record);
  EXPECT_EQ(record, std::string(80, 'y'));
}

// ---- a drive that refuses writing ----

// Each way a host refuses writing: a read-only mount (EROFS), missing write permission
// (EACCES) and an immutable file (EPERM). The fake drive answers them for root too.
struct Refusal {
  const char* name;
  int error;
};

// The parameter is the errno the drive answers a refused write with; each test below runs once for
// each of them.
class ReadOnlyDrive : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReadOnlyDrive, ReadsRecordsAndRefusesTheWriteWithTheHostPath) {
  TestGame t;
  t.WriteFile("KETH/KETH-IN.DAT", "inbound record");
  // The test:: prefix is needed, since the fixture has the same name and would be meant without
  // it.
  test::ReadOnlyDrive drive(GetParam().error);
  t.machine.UseFileCalls(drive);
  // The open has to succeed although writing is refused; the stop comes only at the first
  // WriteRecord. The record length of 14 is that of the text in the file.
  t.machine.OpenRecordFile("\\KETH\\KETH-IN.DAT", 1, 14);
  EXPECT_EQ(t.machine.FileLength(1), 14u);
  std::string block(14, ' ');
  t.machine.ReadRecord(1, block);
  EXPECT_EQ(block, "inbound record");
  const Stop stop = StopOf([&] { t.machine.WriteRecord(1, "changed record"); });
  // The three errno values differ, but the program sees the same message for each.
  EXPECT_EQ(stop.text, "Permission denied");
  EXPECT_EQ(stop.path, "\\KETH\\KETH-IN.DAT");
  EXPECT_EQ(stop.hostPath, (t.drive / "KETH" / "KETH-IN.DAT").string());
  t.machine.CloseAllFiles();
  EXPECT_EQ(t.ReadFile("KETH/KETH-IN.DAT"), "inbound record");
}

TEST_P(ReadOnlyDrive, AMissingFileReadsAsEmptyAndIsNotMade) {
  TestGame t;
  // The folder has to exist, so that only the file is missing and the open does not stop on the
  // path.
  fs::create_directories(t.drive / "KETH");
  test::ReadOnlyDrive drive(GetParam().error);
  t.machine.UseFileCalls(drive);
  t.machine.OpenRecordFile("\\KETH\\KETH-CFG.DAT", 1, 80);
  EXPECT_EQ(t.machine.FileLength(1), 0u);
  std::string block(80, 'x');
  // A read beyond the end does not stop: it overwrites the whole buffer with zero bytes, which is
  // why the buffer starts out filled with x.
  t.machine.ReadRecord(1, block);
  EXPECT_EQ(block, std::string(80, '\0'));
  EXPECT_EQ(StopOf([&] { t.machine.WriteRecord(1, block); }).text, "Permission denied");
  t.machine.CloseAllFiles();
  // Neither the open nor the refused write may leave an empty file behind.
  EXPECT_FALSE(fs::exists(t.drive / "KETH" / "KETH-CFG.DAT"));
}

// One file refuses writing, the rest of the drive takes it: the file is still read, its
// write is refused, and another file is written as usual.
TEST_P(ReadOnlyDrive, AReadOnlyFileIsReadAndTheRestOfTheDriveWritten) {
  TestGame t;
  t.WriteFile("RO.DAT", "r");
  // The second argument limits the refusal to this one path.
  test::ReadOnlyDrive drive(GetParam().error, t.drive / "RO.DAT");
  t.machine.UseFileCalls(drive);
  t.machine.OpenRecordFile("\\RO.DAT", 1, 10);
  EXPECT_EQ(t.machine.FileLength(1), 1u);
  const Stop stop = StopOf([&] { t.machine.WriteRecord(1, "w"); });
  EXPECT_EQ(stop.text, "Permission denied");
  EXPECT_EQ(stop.path, "\\RO.DAT");
  // Number 1 is opened again without a close in between, and the next write has to reach RW.DAT,
  // not the file opened before.
  t.machine.OpenRecordFile("\\RW.DAT", 1, 1);
  t.machine.WriteRecord(1, "w");
  t.machine.CloseAllFiles();
  EXPECT_EQ(t.ReadFile("RO.DAT"), "r");
  EXPECT_EQ(t.ReadFile("RW.DAT"), "w");
}

INSTANTIATE_TEST_SUITE_P(Refusals, ReadOnlyDrive,
                         ::testing::Values(Refusal{"EROFS", EROFS}, Refusal{"EACCES", EACCES},
                                           Refusal{"EPERM", EPERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same with real permission bits, which bind every user but root.
TEST(ReadOnlyFile, AReadOnlyFileOnAWritableDriveIsReadToo) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  TestGame t;
  t.WriteFile("RO.DAT", "r");
  // Set after the file has been written, because it takes away the owner's own right to write.
  fs::permissions(t.drive / "RO.DAT", fs::perms::owner_read);
  t.machine.OpenRecordFile("\\RO.DAT", 1, 10);
  EXPECT_EQ(t.machine.FileLength(1), 1u);
  const Stop stop = StopOf([&] { t.machine.WriteRecord(1, "w"); });
  EXPECT_EQ(stop.text, "Permission denied");
  EXPECT_EQ(stop.path, "\\RO.DAT");
}

TEST(ReadOnlyMount, AReallyReadOnlyMountIsReadAndNotWritten) {
  test::SmallTmpfs tmpfs(64);
  // Mounting needs rights that many test machines do not give, so the test is skipped there and
  // not failed.
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why();
  fs::create_directories(tmpfs.folder() / "KETH");
  // The temporary stream closes at the end of this statement. A file still open for writing would
  // make the read-only remount fail as busy.
  std::ofstream(tmpfs.folder() / "KETH" / "KETH-IN.DAT", std::ios::binary) << "inbound";
  if (!tmpfs.MakeReadOnly()) GTEST_SKIP() << "remount read-only refused";
  test::ScriptedHost host;
  // Built directly on the mounted folder as its drive. It is declared after tmpfs and so destroyed
  // first, before the mount goes away.
  Machine m(host, tmpfs.folder(), "");
  m.OpenRecordFile("\\KETH\\KETH-IN.DAT", 1, 7);
  std::string block(7, ' ');
  m.ReadRecord(1, block);
  EXPECT_EQ(block, "inbound");
  EXPECT_EQ(StopOf([&] { m.WriteRecord(1, "changed"); }).text, "Permission denied");
  m.CloseAllFiles();
  m.OpenRecordFile("\\KETH\\KETH-OUT.DAT", 1, 7);
  // Opening a missing file on this mount gives an empty one in the program's eyes, though nothing
  // can be created.
  EXPECT_EQ(m.FileLength(1), 0u);
  m.CloseAllFiles();
  EXPECT_FALSE(fs::exists(tmpfs.folder() / "KETH" / "KETH-OUT.DAT"));
}

// ---- where a stop looked ----

TEST(StopPaths, NameTheHostFileOrFolderThatWasLookedFor) {
  TestGame t;
  // Mixed case on the host, while the program asks in capitals; the host path in a stop has to
  // show the spelling found on the disk.
  t.WriteFile("Art/Board.001", "not an image");
  std::vector<std::uint8_t> block(100, 0);
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string text, dos, host;
  };
  // The host path goes as far as the search got. With PICS missing it names the folder and not the
  // file in it. With Art found, it joins the real folder name to the file name as asked for, since
  // no file supplied another spelling.
  const Case cases[] = {
      {"file", [&] { t.machine.LoadImageFile("NPH.FCE", block); }, kFileNotFound, "NPH.FCE",
       (t.drive / "NPH.FCE").string()},
      {"folder", [&] { t.machine.LoadImageFile("\\PICS\\NPH.FCE", block); }, kPathNotFound,
       "\\PICS\\NPH.FCE", (t.drive / "PICS").string()},
      {"file in a folder matched in another case",
       [&] { t.machine.LoadImageFile("\\ART\\BOARD.002", block); }, kFileNotFound,
       "\\ART\\BOARD.002", (t.drive / "Art" / "BOARD.002").string()},
      {"bad image", [&] { t.machine.LoadImageFile("\\ART\\BOARD.001", block); }, kBadFileMode,
       "\\ART\\BOARD.001", (t.drive / "Art" / "Board.001").string()},
  };
  for (const Case& c : cases) {
    const Stop stop = StopOf(c.action);
    EXPECT_EQ(stop.text, c.text) << c.what;
    EXPECT_EQ(stop.path, c.dos) << c.what;
    EXPECT_EQ(stop.hostPath, c.host) << c.what;
  }
}

TEST(StopPaths, TheStopMessageGivesTextDosPathAndHostPath) {
  EXPECT_EQ(DescribePlatformError(PlatformError(kFileNotFound, "NPH.FCE", "/d/NPH.FCE")),
            "File not found: NPH.FCE (host path /d/NPH.FCE)");
  // Without paths the message is the bare text, with no colon and no empty brackets.
  EXPECT_EQ(DescribePlatformError(PlatformError(kIllegalFunctionCall)), "Illegal function call");
}

}  // namespace
}  // namespace keth
