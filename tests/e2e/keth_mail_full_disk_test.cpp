// keth-mail end to end with the station's disk full (its KETH/MAIL folder on a small tmpfs
// filled to the last byte): a reply is recorded before it is delivered, so with no room
// for the record nothing goes out, and it goes once, and only once, when there is room
// again; an arrival that cannot be archived stays on the transport for the next check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class KethMailFullDisk : public ::testing::Test {
 protected:
  KethMailFullDisk() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  ~KethMailFullDisk() override {
    if (mounted_) ::umount2(alpha_.MailFolder().c_str(), MNT_DETACH);
  }

  // ALPHA's KETH/MAIL moves onto a tmpfs of 512 KB, with everything it held.
  void SetUp() override {
    const fs::path mail = alpha_.MailFolder();
    const fs::path kept = alpha_.box().Path("mail-before");
    fs::rename(mail, kept);
    fs::create_directory(mail);
    if (::mount("tmpfs", mail.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0700") != 0)
      GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    mounted_ = true;
    fs::copy(kept, mail, fs::copy_options::recursive);
  }

  // Fills ALPHA's disk until no byte more fits.
  void Fill() {
    const fs::path filler = alpha_.MailFolder() / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
  }
  void Free() { fs::remove(alpha_.MailFolder() / "filler"); }

  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
  bool mounted_ = false;
};

TEST_F(KethMailFullDisk, AReplyIsNeitherSentUnrecordedNorSentTwice) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  ASSERT_EQ(bravo_.Mail({"play"}, TurnKeys("D6E5")).status, 0);
  ASSERT_EQ(alpha_.Mail({"check"}).status, 0);
  const fs::path away = shared_.path().string() + "-unplugged";
  fs::rename(shared_.path(), away);
  ASSERT_EQ(alpha_.Mail({"play"}, TurnKeys("F4D6")).status, 4);
  fs::rename(away, shared_.path());
  Fill();

  RunResult run = alpha_.Mail({"send"});
  EXPECT_EQ(run.status, 4) << Printed(run);
  EXPECT_TRUE(Contains(run.err,
                       "could not be recorded in the archive first, so nothing was "
                       "sent: cannot write "))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "the disk is full. It waits in the outbox")) << run.err;
  EXPECT_TRUE(shared_.Files().empty()) << "nothing went out unrecorded";
  EXPECT_EQ(alpha_.MailFiles("outbox").size(), 1u);

  Free();
  run = alpha_.Mail({"send"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Sent move 2 of ALPHA v BRAVO (Black's: ")) << run.out;
  EXPECT_EQ(alpha_.Mail({"send"}).out, "Nothing waits in the outbox.\n");
  EXPECT_EQ(shared_.Files().size(), 1u);
  run = bravo_.Mail({"check"});
  EXPECT_TRUE(Contains(run.out, "Received move 2 of ALPHA v BRAVO (Black's: ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "your move")) << run.out;
}

TEST_F(KethMailFullDisk, AnArrivalThatCannotBeArchivedStaysForTheNextCheck) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  ASSERT_EQ(bravo_.Mail({"play"}, TurnKeys("D6E5")).status, 0);
  const std::vector<std::string> waiting = shared_.Files();
  ASSERT_EQ(waiting.size(), 1u);
  Fill();

  RunResult run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 1) << Printed(run);
  EXPECT_TRUE(Contains(run.err, "the disk is full")) << run.err;
  EXPECT_EQ(shared_.Files(), waiting) << "the move stays where it was";

  Free();
  run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (White's: ")) << run.out;
  EXPECT_TRUE(shared_.Files().empty());
}

}  // namespace
}  // namespace keth::e2e
