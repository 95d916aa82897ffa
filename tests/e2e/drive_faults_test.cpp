// The real program on drives that fail it: a missing file named with the host path it was
// looked for at, and a read-only drive that is still read and never changed.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace keth::e2e
