// Desktop notices end to end: the real keth-mail against a session bus of the test's own,
// whose notification service keeps what it is asked to show and answers as the desktop
// does; the action starts keth-mail play, which runs the real game headless.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"
#include "keth-mail/session_bus.h"

namespace keth::test {
namespace {

using e2e::MailPlayer;
using e2e::RunOptions;
using e2e::RunResult;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class Notices : public ::testing::Test {
 protected:
  Notices() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  void SetUp() override {
    if (bus_.address().empty()) GTEST_SKIP() << "no session bus for the test: " << bus_.why();
    const RunResult run = alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N");
    ASSERT_EQ(run.status, 0) << e2e::Printed(run);
  }

  // BRAVO's keth-mail with the test's bus, started and not waited for; the play an action
  // starts types `keys`.
  pid_t LaunchBravo(const std::vector<std::string>& args, const std::string& keys = "") {
    options_ = bravo_.MailOptions(args, keys);
    options_.env.push_back({"DBUS_SESSION_BUS_ADDRESS", bus_.address()});
    options_.timeoutSeconds = 120;
    return bravo_.box().Launch(options_);
  }
  RunResult Collect(pid_t pid) { return bravo_.box().Collect(pid, options_); }

  // The first notice, once it is shown by `pid` (the test fails when none comes, or when
  // the program ends first).
  ShownNotice FirstNotice(FakeNotificationService& service, pid_t pid) {
    std::vector<ShownNotice> shown;
    for (int second = 0; second < 60 && shown.empty() && Running(pid); ++second)
      shown = service.WaitForNotices(1, 1);
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? ShownNotice{} : shown[0];
  }
  // Whether the child has not ended yet; an ended one is left for Collect to take.
  static bool Running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  TestSessionBus bus_;
  e2e::SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
  RunOptions options_;
};

TEST_F(Notices, CheckShowsTheMoveAndItsActionPlaysIt) {
  FakeNotificationService service(bus_.address());
  ASSERT_TRUE(service.ok());
  const pid_t pid = LaunchBravo({"check", "--notify"}, e2e::TurnKeys("D6E5"));
  const ShownNotice notice = FirstNotice(service, pid);
  EXPECT_EQ(notice.appName, "keth-mail");
  EXPECT_EQ(notice.summary, "ALPHA moved: your turn against ALPHA");
  EXPECT_TRUE(Contains(notice.body, "Move 1 of ALPHA v BRAVO (Black's: G3-F4).")) << notice.body;
  EXPECT_TRUE(Contains(notice.body, "In a terminal: keth-mail play 07-03-26_14.05.33.183407"))
      << notice.body;
  EXPECT_EQ(notice.actions, (std::vector<std::string>{"default", "Play", "play", "Play"}));
  EXPECT_EQ(notice.desktopEntry, "org.keth_draughts.keth");
  EXPECT_EQ(notice.icon, "org.keth_draughts.keth");
  EXPECT_EQ(notice.expires, 0);
  service.ChooseAction(notice.id, "play");
  const RunResult run = Collect(pid);
  EXPECT_EQ(run.status, 0) << e2e::Printed(run);
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (Black's: G3-F4) from ALPHA"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "Showed a notice: ALPHA moved: your turn against ALPHA"));
  EXPECT_TRUE(Contains(run.out, "Sent move 1 of ALPHA v BRAVO (White's: D6-E5) to ALPHA"))
      << e2e::Printed(run);
  EXPECT_EQ(service.Withdrawn(), std::vector<std::uint32_t>{notice.id});
  const std::vector<std::string> files = shared_.Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("to-alpha.from-bravo.", 0), 0u);
}

TEST_F(Notices, ANoticeClosedUnansweredPlaysNothing) {
  FakeNotificationService service(bus_.address());
  ASSERT_TRUE(service.ok());
  const pid_t pid = LaunchBravo({"check", "--notify"});
  service.Dismiss(FirstNotice(service, pid).id);
  const RunResult run = Collect(pid);
  EXPECT_EQ(run.status, 0) << e2e::Printed(run);
  EXPECT_FALSE(Contains(run.out, "Starting keth-mail play")) << run.out;
  EXPECT_TRUE(shared_.Files().empty());
  EXPECT_TRUE(Contains(bravo_.Mail({"list"}).out, "your move"));
}

// watch checks at once and then every few minutes; a stop ends it, and what the action
// started has run to its end.
TEST_F(Notices, WatchShowsTheMovePlaysItFromTheActionAndStopsWhenAsked) {
  FakeNotificationService service(bus_.address());
  ASSERT_TRUE(service.ok());
  const pid_t pid = LaunchBravo({"watch", "--every", "30"}, e2e::TurnKeys("D6E5"));
  const ShownNotice notice = FirstNotice(service, pid);
  EXPECT_EQ(notice.summary, "ALPHA moved: your turn against ALPHA");
  service.ChooseAction(notice.id, "default");
  for (int i = 0; i < 1200 && shared_.Files().empty(); ++i) usleep(50000);
  ASSERT_EQ(shared_.Files().size(), 1u);
  kill(pid, SIGTERM);
  const RunResult run = Collect(pid);
  EXPECT_EQ(run.status, 0) << e2e::Printed(run);
  EXPECT_TRUE(Contains(run.out, "Watching the station: a check every 30 minutes")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Sent move 1 of ALPHA v BRAVO (White's: D6-E5) to ALPHA"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "Stopped watching the station.")) << run.out;
}

struct NoDesktop {
  const char* name;
  std::vector<std::string> args;
  bool bus;      // the test's bus, without a notification service; else no bus at all
  bool checked;  // the check is made all the same
  std::string error;
};

class NoticesWithoutADesktop : public Notices, public ::testing::WithParamInterface<NoDesktop> {};

TEST_P(NoticesWithoutADesktop, SaysSoAtOnceAndNeverHangs) {
  options_ = bravo_.MailOptions(GetParam().args);
  options_.timeoutSeconds = 60;
  const e2e::Sandbox runtime;
  options_.env.push_back({"XDG_RUNTIME_DIR", runtime.root().string()});
  if (GetParam().bus) {
    options_.env.push_back({"DBUS_SESSION_BUS_ADDRESS", bus_.address()});
  } else {
    options_.unset.push_back("DBUS_SESSION_BUS_ADDRESS");
  }
  const RunResult run = bravo_.box().Collect(bravo_.box().Launch(options_), options_);
  EXPECT_EQ(run.status, 1) << e2e::Printed(run);
  EXPECT_TRUE(Contains(run.err, GetParam().error)) << run.err;
  EXPECT_EQ(Contains(run.out, "Received move 1 of ALPHA v BRAVO"), GetParam().checked) << run.out;
  EXPECT_EQ(shared_.Files().empty(), GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticesWithoutADesktop,
    ::testing::Values(
        NoDesktop{"CheckWithoutABus",
                  {"check", "--notify"},
                  false,
                  true,
                  "keth-mail: no notice can be shown: no desktop session bus: "
                  "DBUS_SESSION_BUS_ADDRESS is not set"},
        NoDesktop{"WatchWithoutABus", {"watch"}, false, false, "keth-mail: no desktop session bus"},
        NoDesktop{"CheckWithoutANotificationService",
                  {"check", "--notify"},
                  true,
                  true,
                  "keth-mail: no notification service runs on the session bus"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keth::test
