// A play-by-mail station for the e-mail tests: its own drive with the test artwork, set up
// with keth-cfg and keth-mail for one account on the test mail servers, and keth-mail runs
// that start the real game headless with a key script.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/mail_companion.h"
#include "keth-mail/mail_servers.h"

namespace keth::test {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

class EmailStation {
 public:
  EmailStation(std::string user, std::string address)
      : user_(std::move(user)), address_(std::move(address)) {
    box_.WriteArtwork("ART/", "");
  }

  const std::string& user() const { return user_; }
  const std::string& address() const { return address_; }
  e2e::Sandbox& box() { return box_; }

  // A tool on this station's drive; `keys` is the key script of the game it may start.
  ToolRun Run(const std::string& tool, const std::vector<std::string>& args,
              const std::string& keys = "", const std::string& shot = "") const {
    e2e::Sandbox::WriteBytes(box_.Path("keys.txt"), keys);
    std::string command = "cd " + e2e::ShellQuoted(box_.root().string()) +
                          " && KETH_HOST=headless KETH_CLOCK='2026-03-07 14:05:33' KETH_KEYS=" +
                          e2e::ShellQuoted(box_.Path("keys.txt").string());
    if (!shot.empty()) command += " KETH_SCREENSHOT=" + e2e::ShellQuoted(box_.Path(shot).string());
    command += " " + e2e::ShellQuoted(tool) + " --drive " + e2e::ShellQuoted(box_.drive().string());
    for (const std::string& arg : args) command += " " + e2e::ShellQuoted(arg);
    command += " </dev/null >" + e2e::ShellQuoted(box_.Path("out.txt").string()) + " 2>" +
               e2e::ShellQuoted(box_.Path("err.txt").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, e2e::Sandbox::ReadBytes(box_.Path("out.txt")),
            e2e::Sandbox::ReadBytes(box_.Path("err.txt"))};
  }
  ToolRun Cfg(const std::vector<std::string>& args) const { return Run(KETH_CFG_TOOL, args); }
  ToolRun Mail(const std::vector<std::string>& args, const std::string& keys = "",
               const std::string& shot = "") const {
    return Run(KETH_MAIL_TOOL, args, keys, shot);
  }

  // The password of the account in a file only its owner reads.
  std::string PasswordFile() const {
    std::string path = box_.Path("password.txt").string();
    e2e::Sandbox::WriteBytes(path, MailServers::Password(address_) + "\n");
    chmod(path.c_str(), 0600);
    return path;
  }

  // This user, sound off, the opponent in the player list, and the e-mail transport EMAIL
  // with the opponent's address in the address book.
  void SetUp(const MailServers& servers, const EmailStation& opponent) const {
    SetUpWith("smtps://127.0.0.1:" + std::to_string(servers.smtpsPort()),
              "imap://127.0.0.1:" + std::to_string(servers.imapPort()), servers.caFile(), "10",
              opponent);
  }

  // The same with servers of the test's choosing.
  void SetUpWith(const std::string& smtp, const std::string& imap, const std::string& caFile,
                 const std::string& timeout, const EmailStation& opponent) const {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"user", user_}, {"sound", "OFF"}, {"add-player", opponent.user()}}) {
      ToolRun run = Cfg(args);
      EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
    ToolRun run = Mail({"artwork", "C:\\ART\\"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    run = Mail({"transport", "add", "EMAIL", "--kind", "mail", "--address", address_, "--smtp",
                smtp, "--imap", imap, "--account", address_, "--password-file", PasswordFile(),
                "--ca-file", caFile, "--timeout", timeout});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    run = Mail({"address", "add", opponent.user(), "EMAIL", opponent.address()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }

 private:
  std::string user_, address_;
  e2e::Sandbox box_;
};

}  // namespace keth::test
