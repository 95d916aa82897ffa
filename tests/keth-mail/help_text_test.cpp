// keth-mail's help, manual page and guide against the program: every command and the
// options of daily use are in all three, the password source is optional in the help,
// and the units the guide tells to turn on are the ones the package installs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/mail_tool.h"

namespace keth::mail {
namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::filesystem::path(KETH_SOURCE_DIR) / relative);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The manual page's text with roff's escaped hyphens as plain ones.
std::string ManualPage() {
  const std::string page = SourceFile("docs/man/keth-mail.1");
  std::string plain;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') continue;
    plain += page[i];
  }
  return plain;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HelpText, NamesEveryCommandInTheHelpTheManualAndTheGuide) {
  const std::string help = MailUsageText(), page = ManualPage();
  const std::string guide = SourceFile("docs/play-by-mail.md");
  ASSERT_FALSE(page.empty());
  ASSERT_FALSE(guide.empty());
  for (const std::string& command : MailCommandNames()) {
    EXPECT_TRUE(Contains(help, "\n  " + command + " ")) << command;
    bool inPage = false;  // as the head of an entry: .B, .BR, .BI or \fB before the name
    for (const std::string head : {".B ", ".BR ", ".BI \"", "\\fB"})
      inPage = inPage || Contains(page, head + command);
    EXPECT_TRUE(inPage) << command;
    EXPECT_TRUE(Contains(guide, "keth-mail " + command)) << command;
  }
}

TEST(HelpText, NamesTheOptionsOfDailyUseEverywhere) {
  const std::string help = MailUsageText(), page = ManualPage();
  const std::string guide = SourceFile("docs/play-by-mail.md");
  for (const std::string option :
       {"--notify", "--wait", "--every", "--move", "--no-comments", "transport test"}) {
    EXPECT_TRUE(Contains(help, option)) << option;
    EXPECT_TRUE(Contains(page, option)) << option;
    EXPECT_TRUE(Contains(guide, option)) << option;
  }
}

// Without a file or a command the password is asked at the terminal: the help shows both
// options as optional.
TEST(HelpText, ShowsThePasswordSourceAsOptional) {
  EXPECT_TRUE(Contains(MailUsageText(), "[--password-file FILE | --password-command CMD]"));
  EXPECT_FALSE(Contains(MailUsageText(), "(--password-file FILE | --password-command CMD)"));
}

TEST(HelpText, TellsToTurnOnTheTimerThePackageInstalls) {
  const std::string command = "systemctl --user enable --now keth-mail-check.timer";
  EXPECT_TRUE(Contains(SourceFile("docs/play-by-mail.md"), command));
  EXPECT_TRUE(Contains(ManualPage(), command));
  EXPECT_TRUE(Contains(SourceFile("packaging/keth-mail-check.timer.in"), "WantedBy=timers.target"));
  EXPECT_TRUE(Contains(SourceFile("packaging/keth-mail-check.service.in"),
                       "ExecStart=@KETH_MAIL_EXEC@ check --notify"));
  EXPECT_TRUE(Contains(SourceFile("packaging/CMakeLists.txt"),
                       "keth-mail-check.service ${out}/install/keth-mail-check.timer"));
}

// The README's pointer to the e-mail set-up names the file it is in.
TEST(HelpText, PointsFromTheReadmeToTheGuideOfEmail) {
  EXPECT_TRUE(Contains(SourceFile("README.md"),
                       "\"Playing by e-mail\" in\n[docs/play-by-mail.md](docs/play-by-mail.md)"));
  EXPECT_TRUE(Contains(SourceFile("docs/play-by-mail.md"), "## Playing by e-mail"));
}

}  // namespace
}  // namespace keth::mail
