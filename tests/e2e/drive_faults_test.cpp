// The real program on drives that fail it: a missing file named with the host path it was
// looked for at, and a read-only drive that is still read and never changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/mail_companion.h"
#include "support/file_faults.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

TEST(DriveFaults, AMissingPortraitNamesTheHostPathLookedFor) {
  Sandbox box;
  box.WriteArtwork();
  fs::remove(box.drive() / "NPH.FCE");
  box.WriteDriveFile("KETH/KETH-CFG.DAT", "");  // an empty configuration: no portraits
  RunOptions options;
  options.keys = "ANN<Enter>BOB<Enter>";
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "keth: File not found: NPH.FCE (host path " +
                         (box.drive() / "NPH.FCE").string() + ")\n");
}

// The station's drive on a tmpfs that is then mounted read-only.
TEST(DriveFaults, AReadOnlyDriveShowsTheMessageAndRefusesOnlyTheReply) {
  test::SmallTmpfs tmpfs(512);
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why();
  MailStation alpha("ALPHA"), bravo("BRAVO");
  alpha.SetUp({"BRAVO"});
  bravo.SetUp({"ALPHA"});
  ASSERT_EQ(
      alpha.Play(InboundRecord("NEW GAME", "LEAGUE", "GAME 1"), "<Enter><Enter><Space>G3F4<Space>N")
          .status,
      0);
  bravo.box().WriteDriveFile("KETH/KETH-IN.DAT",
                             InboundRecord("GAME MESSAGE", "ALPHA", alpha.Outbound().text));
  fs::copy(bravo.box().drive(), tmpfs.folder(), fs::copy_options::recursive);
  if (!tmpfs.MakeReadOnly()) GTEST_SKIP() << "remount read-only refused";

  RunOptions options;
  options.args = {"C:\\ART\\"};
  options.keys = "<shot bubble.png>" + TurnKeys("D6E5");
  options.env = {{"KETH_DRIVE", tmpfs.folder().string()}};
  const RunResult run = bravo.box().Run(options);
  EXPECT_EQ(run.status, 1);
  const fs::path out = tmpfs.folder() / "KETH" / "KETH-OUT.DAT";
  EXPECT_EQ(run.err,
            "keth: Permission denied: \\KETH\\KETH-OUT.DAT (host path " + out.string() + ")\n");
  EXPECT_EQ(ScreenText(bravo.Shot("bubble.png"), 12, 8, 11), "P R O M P T");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Sandbox::ReadBytes(tmpfs.folder() / "KETH" / "KETH-IN.DAT"),
            bravo.box().ReadDriveFile("KETH/KETH-IN.DAT"));
}

// Writes into `folder` until its disk is full.
void FillDisk(const fs::path& folder) {
  std::FILE* filler = std::fopen((folder / "FILLER.DAT").c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  const std::string chunk(4096, 'f');
  while (std::fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size() &&
         std::fflush(filler) == 0) {
  }
  std::fclose(filler);
}

// The player list of a new game adds a player on a full tmpfs: the record that does not
// fit leaves nothing behind. Before, the 48 bytes that landed read as a player.
TEST(DriveFaults, APlayerAddedOnAFullDiskLeavesNoPartOfItself) {
  test::SmallTmpfs tmpfs(512);
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why();
  MailStation alpha("ALPHA");
  alpha.SetUp({"BRAVO"});
  // Deleted player records fill the configuration up to 48 bytes before its third page
  // of 4 KiB ends, so that the next record straddles the end of the disk.
  std::string config = alpha.box().ReadDriveFile("KETH/KETH-CFG.DAT");
  while (config.size() < 153 * 80) config += test::Padded("RYOLD PLAYER", 80);
  alpha.box().WriteDriveFile("KETH/KETH-CFG.DAT", config);
  alpha.box().WriteDriveFile("KETH/KETH-IN.DAT", InboundRecord("NEW GAME", "LEAGUE", "GAME 1"));
  fs::copy(alpha.box().drive(), tmpfs.folder(), fs::copy_options::recursive);
  FillDisk(tmpfs.folder());

  RunOptions options;
  options.args = {"C:\\ART\\"};
  options.keys = "ACHARLIE<Enter>";
  options.env = {{"KETH_DRIVE", tmpfs.folder().string()}};
  const RunResult run = alpha.box().Run(options);
  const fs::path file = tmpfs.folder() / "KETH" / "KETH-CFG.DAT";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "keth: Disk full: \\KETH\\KETH-CFG.DAT (host path " + file.string() + ")\n");
  const std::string after = Sandbox::ReadBytes(file);
  EXPECT_EQ(after.size(), config.size());
  EXPECT_TRUE(after == config) << "the configuration changed";
}

}  // namespace
}  // namespace keth::e2e
