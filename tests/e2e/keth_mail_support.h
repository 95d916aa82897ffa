// Stations of the end-to-end keth-mail tests: each its own drive folder with the test
// artwork, set up with keth-cfg and keth-mail, all sharing one folder, and keth-mail runs
// that start the real game headless.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/mail_companion.h"

namespace keth::e2e {

// The folder both stations reach.
class SharedFolder {
 public:
  SharedFolder() { std::filesystem::create_directories(path()); }
  std::filesystem::path path() const { return box_.Path("shared"); }
  // The names of the files in it, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  Sandbox box_;
};

class MailPlayer {
 public:
  // A station for `user`, whose address on the shared folder is the name in small letters,
  // knowing `opponents` by their addresses.
  MailPlayer(std::string user, const SharedFolder& shared,
             const std::vector<std::string>& opponents)
      : station_(user) {
    EXPECT_EQ(station_.Cfg({"user", station_.user()}), 0) << station_.CfgOutput();
    EXPECT_EQ(station_.Cfg({"sound", "OFF"}), 0) << station_.CfgOutput();
    EXPECT_EQ(Mail({"transport", "add", "SHARED", "--path", shared.path().string(), "--address",
                    Address(user)})
                  .status,
              0);
    for (const std::string& opponent : opponents)
      EXPECT_EQ(Mail({"address", "add", opponent, "SHARED", Address(opponent)}).status, 0);
    EXPECT_EQ(Mail({"artwork", "C:\\ART\\"}).status, 0);
  }

  static std::string Address(std::string user) {
    for (char& c : user) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return user;
  }

  // keth-mail on this station; the game it starts types `keys` and starts its clock at
  // `clock`.
  RunResult Mail(const std::vector<std::string>& args, const std::string& keys = "",
                 const std::string& clock = kDefaultClock,
                 const std::string& tool = KETH_MAIL_TOOL) {
    RunOptions options = MailOptions(args, keys);
    options.clock = clock;
    options.program = tool;
    return box().Run(options);
  }
  // The options of such a run, for a test that starts it and waits for it itself.
  RunOptions MailOptions(const std::vector<std::string>& args, const std::string& keys = "") {
    RunOptions options;
    options.program = KETH_MAIL_TOOL;
    options.args = {"--drive", box().drive().string()};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.keys = keys;
    return options;
  }

  const std::string& user() const { return station_.user(); }
  Sandbox& box() { return station_.box(); }
  MailStation& station() { return station_; }
  std::filesystem::path MailFolder() { return box().drive() / "KETH" / "MAIL"; }
  // The files of a folder of KETH/MAIL ("outbox", "archive/GAME", "rejected"), sorted.
  std::vector<std::string> MailFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(MailFolder() / folder, ec))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  MailStation station_;
};

// What a run printed, for the messages of failed expectations.
inline std::string Printed(const RunResult& run) {
  return "status " + std::to_string(run.status) + "\nout:\n" + run.out + "err:\n" + run.err;
}

}  // namespace keth::e2e
