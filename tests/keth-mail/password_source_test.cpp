// Password sources: a private file (and every way it may fail to be one), a command run
// without a shell, the terminal with echo off.
#include "transport/password_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "transport/transport.h"

namespace keth::mail {
namespace {

namespace fs = std::filesystem;

// Each test works in a temporary directory of its own, which TearDown removes with whatever was
// written there. Write reuses one file name, so a later call in the same test replaces the earlier
// password.
class PasswordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path() / "keth-password-XXXXXX";
    // mkdtemp fills in the X's inside the string itself, so dir_ can take the finished path only
    // after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& text, mode_t mode) {
    std::string path = dir_ / "password";
    // The unnamed stream is closed at the end of this statement, so the text is on file before the
    // mode changes and the path is returned. Binary mode keeps "\r\n" as written.
    std::ofstream(path, std::ios::binary) << text;
    // Set explicitly because the mode of a newly created file depends on the umask.
    chmod(path.c_str(), mode);
    return path;
  }
  // Turns the outcome into text: the error's message, or "(taken)" when the file was accepted.
  // That marker contains none of the reasons looked for, so a wrongly accepted file fails the
  // check and shows up in its output.
  static std::string Refusal(const std::string& path) {
    try {
      PasswordFromFile(path);
    } catch (const TransportError& error) {
      return error.what();
    }
    return "(taken)";
  }
  fs::path dir_;
};

TEST_F(PasswordFiles, FirstLineOfPrivateFile) {
  EXPECT_EQ(PasswordFromFile(Write("app pass word\r\nsecond line\n", 0600)), "app pass word");
  // The read-only file comes last: Write opens the same path again, which mode 0400 would deny to
  // an ordinary user.
  EXPECT_EQ(PasswordFromFile(Write("no line end", 0400)), "no line end");
}

TEST_F(PasswordFiles, RefusedWithTheReason) {
  struct Case {
    const char* text;
    mode_t mode;
    const char* reason;
  } cases[] = {
      {"secret\n", 0644,
       "may be read or changed by others (mode 0644); make it private with: chmod 600"},
      {"secret\n", 0640, "(mode 0640)"},
      {"secret\n", 0602, "(mode 0602)"},
      {"\nsecret\n", 0600, "is empty; its first line is the password"},
  };
  // Mode 0602 lets others write but not read, and is refused too. In the last case the empty first
  // line counts, and "secret" on the second is not used instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::string refusal = Refusal(Write(c.text, c.mode));
    EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
    // The message must not give away what the file holds.
    EXPECT_EQ(refusal.find("secret"), std::string::npos) << refusal;
  }
  EXPECT_NE(Refusal(dir_ / "missing").find("cannot read the password file"), std::string::npos);
  EXPECT_NE(Refusal(dir_).find("is not a regular file"), std::string::npos);
}

TEST_F(PasswordFiles, FileOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  std::string path = Write("secret\n", 0600);
  // The mode stays 0600, so ownership alone is left as the reason to refuse.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  EXPECT_NE(Refusal(path).find("belongs to another user (uid 65534)"), std::string::npos);
}

TEST(SplitCommandLine, WordsQuotesAndBackslashes) {
  // A backslash joins a blank to a word outside quotes, escapes a quote inside double quotes, and
  // stands for itself inside single quotes. A quoted nothing is still a word.
  struct Case {
    const char* command;
    std::vector<std::string> words;
  } cases[] = {
      {"pass show mail/app", {"pass", "show", "mail/app"}},
      {"  tab\tand  blanks ", {"tab", "and", "blanks"}},
      {"secret-tool lookup 'mail account' \"my box\"",
       {"secret-tool", "lookup", "mail account", "my box"}},
      {"say it\\ all \"a \\\"b\\\"\" 'c\\d'", {"say", "it all", "a \"b\"", "c\\d"}},
      {"empty '' word", {"empty", "", "word"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommand(c.command), c.words) << c.command;
  for (const char* bad : {"", "   ", "open 'quote", "open \"quote"}) {
    EXPECT_THROW(SplitCommand(bad), TransportError) << bad;
  }
}

TEST(PasswordCommand, FirstLineItPrints) {
  // The doubled backslashes reach printf as \n, which it prints as line ends; the second line is
  // dropped.
  EXPECT_EQ(PasswordFromCommand("printf 'from the manager\\nsecond\\n'"), "from the manager");
  // No shell: what a shell would expand arrives as it is.
  EXPECT_EQ(PasswordFromCommand("echo $HOME;ls"), "$HOME;ls");
}

TEST(PasswordCommand, FailuresAreRefused) {
  struct Case {
    const char* command;
    const char* reason;
  } cases[] = {
      {"false", "the password command false failed (exit status 1)"},
      {"sh -c 'echo secret; exit 3'", "failed (exit status 3)"},
      {"true", "the password command true printed no password"},
      {"/no/such/manager", "cannot run the password command /no/such/manager"},
  };
  for (const Case& c : cases) {
    try {
      PasswordFromCommand(c.command);
      ADD_FAILURE() << c.command;
    } catch (const TransportError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      // The second command has "secret" in its arguments and its output, so the message may quote
      // neither.
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
    }
  }
}

// A command that hangs, before or after printing, is killed at the transport's timeout:
// keth-mail never waits on it without limit.
TEST(PasswordCommand, AHangingCommandEndsAtTheTimeout) {
  // The first command keeps its output open and prints nothing. The second prints and closes its
  // output, then hangs as the same process, so the wait for its exit needs the limit too.
  struct Case {
    const char* command;
    const char* reason;
  } cases[] = {
      {"sleep 600", "the password command sleep gave no password within 1 seconds"},
      {"sh -c 'echo secret; exec >&-; exec sleep 600'",
       "the password command sh did not end within 1 seconds"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    try {
      PasswordFromCommand(c.command, 1);
      ADD_FAILURE() << c.command;
    } catch (const TransportError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
    }
    // "Ends within" is the behaviour here; the margin is generous (the command would run
    // ten minutes).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.command;
  }
}

// The prompt goes out, the typed password is not echoed, and the terminal's echo is back
// on afterwards.
TEST(PasswordTerminal, AsksWithoutEcho) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The password is typed from a second thread because PasswordFromTerminal blocks until it has a
  // line.
  std::thread typist([&] {
    termios now{};
    // Typing before echo is off would put the password on the screen. The wait ends after about a
    // second (500 times 2 ms) even if echo stays on.
    for (int i = 0; i < 500 && tcgetattr(slave, &now) == 0 && (now.c_lflag & ECHO); ++i)
      usleep(2000);
    ASSERT_EQ(write(master, "typed secret\n", 13), 13);
  });
  std::string password = PasswordFromTerminal("bravo@example.org", slave, slave);
  typist.join();
  EXPECT_EQ(password, "typed secret");
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  // Without this, the read would hang if nothing had been written to the terminal.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[512];
  ssize_t n = read(master, buffer, sizeof buffer);
  std::string screen = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  EXPECT_NE(screen.find("Password for bravo@example.org: "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("typed secret"), std::string::npos) << screen;
  close(master);
  close(slave);
}

TEST(PasswordTerminal, NoTerminalNoPassword) {
  // The write end stays open here, so an attempt to read a password from the empty pipe would
  // block instead of failing.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  try {
    PasswordFromTerminal("bravo@example.org", ends[0], ends[1]);
    ADD_FAILURE() << "asked a pipe";
  } catch (const TransportError& error) {
    EXPECT_NE(std::string(error.what()).find("set a password-file or a password-command"),
              std::string::npos)
        << error.what();
  }
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace keth::mail
