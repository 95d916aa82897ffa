// keth-mail end to end when things go wrong: a reply that cannot be delivered waits in the
// outbox, a game run without a reply leaves the game waiting, files in the shared folder
// that are no sound message for this station are set aside or left alone, and a second
// keth-mail on the station is refused; a stop sent to keth-mail stops the game it started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/keth_mail_support.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Opens a new game and makes Black's first move, G3-F4. The "Sent" and "Received" lines expected
// further down quote that move, so changing it here means changing them too.
const std::string kNewGameKeys = "<Enter><Enter><Space>G3F4<Space>N";

class KethMailFaults : public ::testing::Test {
 protected:
  KethMailFaults() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  // ALPHA's first move, collected by BRAVO: BRAVO's turn.
  void FirstMoveToBravo() {
    // ASSERT_ macros return from the function they stand in, so this helper must return void.
    RunResult run = alpha_.Mail({"new"}, kNewGameKeys);
    ASSERT_EQ(run.status, 0) << Printed(run);
    run = bravo_.Mail({"check"});
    ASSERT_EQ(run.status, 0) << Printed(run);
    ASSERT_TRUE(Contains(run.out, "your move")) << run.out;
  }

  // Members are built in the order they are declared, so the folder must stay ahead of the two
  // players, whose constructors are given it.
  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
};

TEST_F(KethMailFaults, AReplyThatCannotBeDeliveredWaitsForTheNextSend) {
  // The suffix is joined to the string, not added with "/", so the new name lies beside the folder
  // and not inside it. Renaming makes the path vanish as an unmounted share would, while the
  // contents are kept for the rename back.
  const fs::path away = shared_.path().string() + "-unmounted";
  fs::rename(shared_.path(), away);
  RunResult run = alpha_.Mail({"new"}, kNewGameKeys);
  EXPECT_EQ(run.status, 4) << Printed(run);
  EXPECT_TRUE(Contains(run.err, "the reply to BRAVO in game ")) << run.err;
  EXPECT_TRUE(Contains(run.err, "was not delivered: the shared folder " + shared_.path().string() +
                                    " cannot be reached: it does not exist (is the disk or share "
                                    "mounted?). It waits in the outbox and goes with the next "
                                    "keth-mail send or check."))
      << run.err;
  ASSERT_EQ(alpha_.MailFiles("outbox").size(), 1u);
  EXPECT_TRUE(alpha_.MailFiles("archive").empty()) << "the record made before is taken back";
  run = alpha_.Mail({"list"});
  EXPECT_TRUE(Contains(run.out, "BRAVO to move (your reply waits in the outbox)")) << run.out;

  fs::rename(away, shared_.path());
  run = alpha_.Mail({"send"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Sent move 1 of ALPHA v BRAVO (Black's: G3-F4) to BRAVO (bravo on SHARED)."))
      << run.out;
  EXPECT_EQ(shared_.Files().size(), 1u);
  EXPECT_TRUE(alpha_.MailFiles("outbox").empty());
  // The second send proves that delivery emptied the outbox: it must find nothing to do and leave
  // the single file in the shared folder as it is.
  run = alpha_.Mail({"send"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Nothing waits in the outbox.\n");
  EXPECT_EQ(shared_.Files().size(), 1u) << "sent once";
  const std::vector<std::string> games = alpha_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  // Comparing the whole list, not just its size, shows that the failed attempt left no extra
  // record behind and used up no number.
  EXPECT_EQ(alpha_.MailFiles("archive/" + games[0]), std::vector<std::string>{"0001-sent.txt"});
}

TEST_F(KethMailFaults, AReplyForAPlayerWithoutAnAddressGoesOnceTheAddressIsThere) {
  ASSERT_EQ(alpha_.Mail({"address", "remove", "BRAVO"}).status, 0);
  RunResult run = alpha_.Mail({"new"}, kNewGameKeys);
  EXPECT_EQ(run.status, 4) << Printed(run);
  EXPECT_TRUE(Contains(run.err,
                       "the address book has no address of BRAVO on SHARED (keth-mail "
                       "address add BRAVO SHARED ADDRESS)"))
      << run.err;
  EXPECT_TRUE(shared_.Files().empty());
  ASSERT_EQ(alpha_.Mail({"address", "add", "BRAVO", "SHARED", "bravo"}).status, 0);
  // This is a check, not a send: it too must deliver what waits in the outbox, now that the
  // address is there.
  run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  const std::vector<std::string> files = shared_.Files();
  ASSERT_EQ(files.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // name is left open.
  EXPECT_EQ(files[0].rfind("to-bravo.from-alpha.", 0), 0u);
  const std::string message = Sandbox::ReadBytes(shared_.path() / files[0]);
  EXPECT_TRUE(Contains(message, "\nTo: \"BRAVO\" <bravo@shared.invalid>\n")) << message;
  run = bravo_.Mail({"check"});
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (Black's: G3-F4) from ALPHA")) << run.out;
}

struct NoReply {
  const char* name;
  std::string keys;
  // Only the value 1 changes what the test does: it spoils the glyph file before the run. The
  // cases with 3 and 0 get their result from the keys alone.
  int keth;             // the game's exit status
  int status;           // keth-mail's
  std::string message;  // what keth-mail says
};

// KethMailFaults is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class KethMailNoReply : public KethMailFaults, public ::testing::WithParamInterface<NoReply> {};

TEST_P(KethMailNoReply, LeavesTheGameWaitingAndNothingLost) {
  FirstMoveToBravo();
  const std::vector<std::string> games = bravo_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  // Read before the file may be spoiled, because the second half of the test needs the game to
  // start again. Writing it back is harmless in the cases that never touched it.
  const std::string chars = bravo_.box().ReadDriveFile("KETH/CHARS.SET");
  if (GetParam().keth == 1) bravo_.box().WriteDriveFile("KETH/CHARS.SET", "not a glyph file");
  RunResult run = bravo_.Mail({"play"}, GetParam().keys);
  EXPECT_EQ(run.status, GetParam().status) << Printed(run);
  EXPECT_TRUE(Contains(run.out + run.err, GetParam().message)) << Printed(run);
  EXPECT_TRUE(bravo_.MailFiles("outbox").empty());
  // The received message must be the only entry: a run without a reply may not leave a record of
  // something sent.
  EXPECT_EQ(bravo_.MailFiles("archive/" + games[0]), std::vector<std::string>{"0001-received.txt"});
  EXPECT_TRUE(shared_.Files().empty());
  run = bravo_.Mail({"list"});
  EXPECT_TRUE(Contains(run.out, "ALPHA     1 Black's  your move")) << run.out;

  bravo_.box().WriteDriveFile("KETH/CHARS.SET", chars);
  // The same turn is now played in full, which shows that the run before cost the game neither its
  // position nor its turn.
  run = bravo_.Mail({"play"}, TurnKeys("D6E5"));
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Sent move 1 of ALPHA v BRAVO (White's: D6-E5) to ALPHA")) << run.out;
}

// The two numbers in each row are the game's exit status and then keth-mail's: 1 and 3 both come
// out as 1, while <Esc> is a normal end, so 0 stays 0. The first two rows share the key <Enter>;
// only the spoiled glyph file makes their outcomes differ.
INSTANTIATE_TEST_SUITE_P(
    Runs, KethMailNoReply,
    ::testing::Values(
        NoReply{"PlatformFailure", "<Enter>", 1, 1,
                "keth-mail: the game stopped with a platform failure (its message is above); the "
                "game "},
        NoReply{
            "KeyScriptEnded", "<Enter>", 3, 1,
            "the game's key script (KETH_KEYS) ended while the game waited for a key; the game "},
        NoReply{"EscAtTheMessage", "<Esc>", 0, 0,
                "No move was made, so nothing was sent: the game "}),
    [](const auto& info) { return info.param.name; });

TEST_F(KethMailFaults, TheGameMissingBesideTheToolIsSaidSo) {
  Sandbox elsewhere;
  const fs::path tool = elsewhere.Path("bin/keth-mail");
  // copy_file does not create missing folders, so bin has to exist first.
  fs::create_directories(tool.parent_path());
  fs::copy_file(KETH_MAIL_TOOL, tool);
  // The copied tool runs for ALPHA's station as usual; only the place of the program is different.
  // The clock is passed just to reach the last argument.
  const RunResult run = alpha_.Mail({"new"}, kNewGameKeys, kDefaultClock, tool.string());
  EXPECT_EQ(run.status, 1) << Printed(run);
  EXPECT_EQ(run.err, "keth-mail: the game keth is not beside keth-mail in " +
                         elsewhere.Path("bin").string() +
                         " nor in the games folder of an installation; no game was started\n");
}

TEST_F(KethMailFaults, ASecondKethMailOnTheStationIsRefused) {
  const fs::path lock = alpha_.MailFolder() / "lock";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The lock is held by this process through fd. An flock belongs to the open file, so keth-mail,
  // opening the same path itself, runs into it.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_EQ(::ftruncate(fd, 0), 0);
  // 27 is the 26 characters of the text and its newline. The refusal quotes the text without the
  // newline, and the truncation before keeps older, longer text from trailing after it.
  ASSERT_EQ(::write(fd, "keth-mail play, process 77\n", 27), 27);
  RunResult run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err,
            "keth-mail: another keth-mail is working on this station (keth-mail play, process 77); "
            "try again when it has finished\n");
  run = alpha_.Mail({"list"});
  EXPECT_EQ(run.status, 0) << "looking needs no lock";
  ::close(fd);
  // Closing fd has released the lock, though the test leaves the file and its text in place: it is
  // the flock that counts, not the file's existence.
  run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
}

struct Stray {
  const char* name;
  // An empty name stands for the genuine message's own, so the stray overwrites it. With another
  // name, the genuine message stays beside the stray.
  std::string file;  // its name in the shared folder
  // Makes the stray's contents from the genuine message. The test calls it twice, once to write
  // the file and once to compare the kept copy, so it must give the same result for the same
  // input.
  std::string (*text)(const std::string& message);
  std::string message;  // "" when it is to be left alone
};

class KethMailStray : public KethMailFaults, public ::testing::WithParamInterface<Stray> {};

TEST_P(KethMailStray, IsSetAsideWithItsReasonOrLeftAlone) {
  ASSERT_EQ(alpha_.Mail({"new"}, kNewGameKeys).status, 0);
  const std::vector<std::string> sent = shared_.Files();
  ASSERT_EQ(sent.size(), 1u);
  const std::string message = Sandbox::ReadBytes(shared_.path() / sent[0]);
  const std::string name = GetParam().file.empty() ? sent[0] : GetParam().file;
  Sandbox::WriteBytes(shared_.path() / name, GetParam().text(message));
  const RunResult run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  // In this case the genuine message is still in the folder: it must be collected, and the stray
  // must be all that remains. The return skips the checks for refused files.
  if (GetParam().message.empty()) {
    EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO")) << run.out;
    EXPECT_EQ(shared_.Files(), std::vector<std::string>{name});
    return;
  }
  EXPECT_TRUE(Contains(run.err, "keth-mail: refused " + name +
                                    " from SHARED: " + GetParam().message + "; it is kept in "))
      << run.err;
  EXPECT_TRUE(shared_.Files().empty());
  const std::vector<std::string> kept = bravo_.MailFiles("rejected");
  ASSERT_EQ(kept.size(), 1u);
  const std::string copy = Sandbox::ReadBytes(bravo_.MailFolder() / "rejected" / kept[0]);
  // The kept file gives the reason, a blank line and then the stray's text unchanged, so one
  // search covers both the reason and the contents.
  EXPECT_TRUE(Contains(copy, "Reason: " + GetParam().message + "\n\n" + GetParam().text(message)));
  EXPECT_TRUE(bravo_.MailFiles("archive").empty());
}

// Changes the first occurrence only. The text must contain `from`: otherwise find gives npos and
// replace throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Cut drops the last 200 bytes, enough to lose the block's end line while the headers stay.
// AConflictCopy holds the genuine text unchanged, so its name alone must be why it is left alone.
INSTANTIATE_TEST_SUITE_P(
    Files, KethMailStray,
    ::testing::Values(
        Stray{"Cut", "", [](const std::string& m) { return m.substr(0, m.size() - 200); },
              "the message is cut: its game message block has no end"},
        Stray{"NoGameMessage", "", [](const std::string&) { return std::string("Hello BRAVO!\n"); },
              "it is not a game message (it has no X-Keth-Game header)"},
        Stray{"ForSomeoneElse", "",
              [](const std::string& m) {
                // Only this header changes; the To line still names BRAVO, so the refusal must
                // rest on the header.
                return Replaced(m, "X-Keth-Addressee: BRAVO", "X-Keth-Addressee: CHARLIE");
              },
              "it is addressed to CHARLIE, not to BRAVO, who sits at this station"},
        Stray{"AConflictCopy",
              "to-bravo.from-alpha.20260307-140533.0123456789abcdef.sync-conflict.eml",
              [](const std::string& m) { return m; }, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(KethMailFaults, TheSameMessageSeenTwiceIsDroppedWithANotice) {
  ASSERT_EQ(alpha_.Mail({"new"}, kNewGameKeys).status, 0);
  const std::vector<std::string> sent = shared_.Files();
  ASSERT_EQ(sent.size(), 1u);
  const std::string message = Sandbox::ReadBytes(shared_.path() / sent[0]);
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  Sandbox::WriteBytes(shared_.path() / sent[0], message);  // the sync tool brings it again
  const RunResult run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  // A repeated message is no error: the notice goes to the standard output and the status is 0.
  EXPECT_TRUE(Contains(run.out,
                       "Dropped a copy of move 1 of ALPHA v BRAVO (Black's: G3-F4) from ALPHA: it is in the "
                       "archive already (game "))
      << run.out;
  EXPECT_TRUE(shared_.Files().empty());
  const std::vector<std::string> games = bravo_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(bravo_.MailFiles("archive/" + games[0]).size(), 1u);
}

// The game's process among the running ones: the keth whose drive is `drive`; 0 when none.
pid_t GameProcessOn(const fs::path& drive) {
  const std::string wanted = "KETH_DRIVE=" + drive.string();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Skips entries of /proc that are not processes, such as "meminfo"; a name of digits only,
    // such as "1234", goes on.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // With ec given, a process that has ended or may not be looked at yields an empty path and no
    // exception, so it is passed over. keth-mail itself has another program here and is not taken
    // for the game.
    if (fs::read_symlink(entry.path() / "exe", ec) != fs::path(KETH_BINARY)) continue;
    const std::string environment = Sandbox::ReadBytes(entry.path() / "environ");
    // Entries in environ end with a zero byte. Including it in the search keeps a drive "/tmp/a"
    // from matching a process whose drive is "/tmp/ab".
    if (environment.find(wanted + '\0') != std::string::npos) return std::stoi(name);
  }
  return 0;
}

// The parent of a process: the fourth field of its /proc stat line ("pid (name) state ppid").
pid_t ParentOf(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string pid, name, state;
  pid_t parent = 0;
  // Reading by blanks works while the name holds none: "123 (keth) S 122" gives 122. If the
  // process is gone, nothing is read and parent stays 0, which the callers reject.
  stat >> pid >> name >> state >> parent;
  return parent;
}

// A request to stop sent to keth-mail alone, while the game runs, stops the game too, and
// the game still waits for the move. The game is held at its start by a key script that
// is a pipe nobody writes to.
TEST_F(KethMailFaults, AStopSentToKethMailStopsTheGameItStarted) {
  FirstMoveToBravo();
  const fs::path keys = bravo_.box().Path("keys.fifo");
  ASSERT_EQ(::mkfifo(keys.c_str(), 0600), 0);
  RunOptions options;
  options.program = KETH_MAIL_TOOL;
  options.args = {"--drive", bravo_.box().drive().string(), "play"};
  options.env = {{"KETH_KEYS", keys.string()}};
  options.timeoutSeconds = 60;
  // The thread writes this by reference, so it must not be read before the join.
  RunResult run;
  std::thread mail([&] { run = bravo_.box().Run(options); });
  // Opening the pipe for writing waits until the game has opened it for reading.
  const int writer = ::open(keys.c_str(), O_WRONLY);
  pid_t game = 0;
  // Up to 500 tries 10 ms apart, about five seconds, for the game to show up in /proc.
  for (int tries = 0; tries < 500 && game == 0; ++tries) {
    game = GameProcessOn(bravo_.box().drive());
    if (game == 0) ::usleep(10000);
  }
  ASSERT_GT(game, 0);
  // The test has no process number for keth-mail, so it is found as the parent of the game.
  const pid_t companion = ParentOf(game);
  ASSERT_GT(companion, 0);
  ASSERT_EQ(::kill(companion, SIGTERM), 0);
  mail.join();
  // Signal 0 sends nothing and only asks whether the process exists. This comes before the pipe is
  // closed, so the end of the key script cannot be what ended the game.
  EXPECT_EQ(::kill(game, 0), -1) << "the game runs on without keth-mail";
  ::close(writer);
  EXPECT_TRUE(Contains(run.err, "the game was killed by signal 15")) << Printed(run);
  EXPECT_TRUE(bravo_.MailFiles("outbox").empty());
  EXPECT_TRUE(Contains(bravo_.Mail({"list"}).out, "your move"));
}

// keth-mail killed outright (kill -9, which it cannot pass on) takes the game it started
// with it, so no game runs on to leave a reply; the moves typed for the orphan go nowhere,
// and a later play that is left without a move sends nothing.
TEST_F(KethMailFaults, AGameEndsWithItsKethMailKilledOutright) {
  FirstMoveToBravo();
  const fs::path keys = bravo_.box().Path("keys.fifo");
  ASSERT_EQ(::mkfifo(keys.c_str(), 0600), 0);
  RunOptions options;
  options.program = KETH_MAIL_TOOL;
  options.args = {"--drive", bravo_.box().drive().string(), "play"};
  options.env = {{"KETH_KEYS", keys.string()}};
  options.timeoutSeconds = 60;
  RunResult run;
  std::thread mail([&] { run = bravo_.box().Run(options); });
  const int writer = ::open(keys.c_str(), O_WRONLY);
  pid_t game = 0;
  for (int tries = 0; tries < 500 && game == 0; ++tries) {
    game = GameProcessOn(bravo_.box().drive());
    if (game == 0) ::usleep(10000);
  }
  ASSERT_GT(game, 0);
  const pid_t companion = ParentOf(game);
  ASSERT_GT(companion, 0);
  ASSERT_EQ(::kill(companion, SIGKILL), 0);
  mail.join();
  // SIGKILL is 9, so the status is 137. It shows that the process killed was the keth-mail started
  // above.
  EXPECT_EQ(run.status, 128 + SIGKILL);
  // Nobody is left to wait for the game on keth-mail's behalf, so it may take a moment to
  // disappear: up to 1000 tries of 10 ms, about ten seconds.
  for (int tries = 0; tries < 1000 && ::kill(game, 0) == 0; ++tries) ::usleep(10000);
  EXPECT_EQ(::kill(game, 0), -1) << "the game runs on without keth-mail";
  // The whole move, typed for a game that is gone.
  const std::string move = "<Enter><Space>D6E5<Space>N";
  // Writing to a pipe without a reader raises SIGPIPE, which would end the test program. While it
  // is ignored, write just returns an error, and the handler from before is put back afterwards.
  const auto ignored = std::signal(SIGPIPE, SIG_IGN);
  [[maybe_unused]] const ssize_t typed = ::write(writer, move.data(), move.size());
  std::signal(SIGPIPE, ignored);
  ::close(writer);

  // That this play runs at all also shows that the killed keth-mail left no lock in the way.
  run = bravo_.Mail({"play"}, "<Esc>");
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "No move was made, so nothing was sent")) << run.out;
  EXPECT_TRUE(shared_.Files().empty());
  EXPECT_TRUE(bravo_.MailFiles("outbox").empty());
  EXPECT_TRUE(Contains(bravo_.Mail({"list"}).out, "your move"));
}

}  // namespace
}  // namespace keth::e2e
