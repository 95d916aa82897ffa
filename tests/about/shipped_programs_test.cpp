// Every program the project ships answers --version with its name and the project's
// version and --help with its usage and manual page, which exists in docs/man, names the
// same environment variables as the usage and is installed with the version in its
// title; the game's page names every other program.
#include "shipped_programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "keth_version.h"

namespace keth {
namespace {

namespace fs = std::filesystem;

struct Program {
  std::string name;
  std::string path;
};

std::vector<Program> ShippedPrograms() {
  std::vector<Program> programs;
  for (const auto& program : kShippedPrograms) programs.push_back({program.name, program.path});
  return programs;
}

e2e::RunResult RunWith(const Program& program, const std::string& argument) {
  e2e::Sandbox box;
  e2e::RunOptions options;
  options.program = program.path;
  options.args = {argument};
  options.timeoutSeconds = 30;
  return box.Run(options);
}

// Every KETH_NAME in the text (std::regex is avoided: GCC 12 warns inside it under the
// sanitizers).
std::set<std::string> EnvironmentNames(const std::string& text) {
  std::set<std::string> names;
  for (std::size_t at = text.find("KETH_"); at != std::string::npos;
       at = text.find("KETH_", at + 1)) {
    std::size_t end = at + 5;
    while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z') ++end;
    if (end > at + 5) names.insert(text.substr(at, end - at));
  }
  return names;
}

// The manual page's source, found by the section the usage's last line names.
std::string ManualPage(const std::string& name, const std::string& usage) {
  for (char section = '1'; section <= '9'; ++section) {
    const std::string line = std::string("The manual page: man ") + section + " " + name + "\n";
    if (usage.find(line) != std::string::npos) {
      return e2e::Sandbox::ReadBytes(fs::path(KETH_SOURCE_DIR) / "docs/man" /
                                     (name + "." + section));
    }
  }
  return "";
}

// The text of the ENVIRONMENT section of a man(7) page.
std::string EnvironmentSection(const std::string& page) {
  const std::size_t start = page.find("\n.SH ENVIRONMENT\n");
  if (start == std::string::npos) return "";
  const std::size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class ShippedProgram : public ::testing::TestWithParam<Program> {};

TEST_P(ShippedProgram, VersionIsItsNameAndTheProjectsVersion) {
  const e2e::RunResult run = RunWith(GetParam(), "--version");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().name + " " + KETH_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_P(ShippedProgram, HelpNamesTheManualPageAndItsEnvironment) {
  const e2e::RunResult run = RunWith(GetParam(), "--help");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Exit status"), std::string::npos) << run.out;
  const std::string page = ManualPage(GetParam().name, run.out);
  ASSERT_FALSE(page.empty()) << "no manual page docs/man/" << GetParam().name << ".N named by\n"
                             << run.out;
  EXPECT_NE(page.find(".TH "), std::string::npos);
  EXPECT_EQ(EnvironmentNames(run.out), EnvironmentNames(EnvironmentSection(page)));
}

INSTANTIATE_TEST_SUITE_P(Build, ShippedProgram, ::testing::ValuesIn(ShippedPrograms()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::erase(name, '-');
                           return name;
                         });

// The manual page as the build installs it: with the version in its title line.
TEST_P(ShippedProgram, TheInstalledManualPageShowsTheVersion) {
  std::string built;
  for (const auto& entry : fs::directory_iterator(fs::path(KETH_SOURCE_DIR) / "docs/man")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(GetParam().name + ".", 0) == 0 && file.size() == GetParam().name.size() + 2) {
      built = e2e::Sandbox::ReadBytes(fs::path(KETH_BUILD_DIR) / "packaging/man" / file);
    }
  }
  ASSERT_FALSE(built.empty()) << "no built manual page of " << GetParam().name;
  const std::size_t title = built.find("\n.TH ");
  ASSERT_NE(title, std::string::npos);
  const std::string line = built.substr(title + 1, built.find('\n', title + 1) - title - 1);
  EXPECT_NE(line.find(std::string("\"keth ") + KETH_VERSION + "\""), std::string::npos) << line;
}

// The game's page names every other program of the package under SEE ALSO, with the
// section of its page.
TEST(ShippedPrograms, TheGamesManualPageNamesThemAll) {
  const std::string page = e2e::Sandbox::ReadBytes(fs::path(KETH_SOURCE_DIR) / "docs/man/keth.6");
  const std::size_t seeAlso = page.find("\n.SH SEE ALSO\n");
  ASSERT_NE(seeAlso, std::string::npos);
  const std::string section = page.substr(seeAlso);
  for (const Program& program : ShippedPrograms()) {
    if (program.name == "keth") continue;
    std::string named = ".BR ";
    for (char c : program.name) named += c == '-' ? std::string("\\-") : std::string(1, c);
    const std::string usage = RunWith(program, "--help").out;
    const std::size_t man = usage.find("The manual page: man ");
    ASSERT_NE(man, std::string::npos) << program.name;
    named += " (" + usage.substr(man + 21, 1) + ")";
    EXPECT_NE(section.find(named), std::string::npos) << named << " in\n" << section;
  }
}

TEST(ShippedPrograms, AreTheGameAndItsTools) {
  std::set<std::string> names;
  for (const Program& program : ShippedPrograms()) names.insert(program.name);
  EXPECT_TRUE(names.count("keth"));
  EXPECT_TRUE(names.count("keth-art"));
  EXPECT_TRUE(names.count("keth-cfg"));
  EXPECT_FALSE(names.count("keth-art-draw")) << "a build helper counted as shipped";
}

}  // namespace
}  // namespace keth
