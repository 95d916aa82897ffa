// keth-engine's other commands as a user runs them: perft, building and keeping the
// endgame tables, the search benchmark, and the exit statuses of bad command lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_process.h"
#include "support/case_name.h"

namespace keth {
namespace {

namespace fs = std::filesystem;
using test::EngineProcess;

// What one run of the tool left behind. The status is that of EngineProcess::Wait: the exit
// status, 128 plus the signal if one killed the program, or -1 if it did not end in time.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Output is read to its end before Wait, because a program blocked on a full pipe would not exit.
// Closing the input first gives a command that reads it an immediate end. ReadLine strips the line
// ends, so they are put back here, which lets the tests search for whole lines.
ToolRun RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  EngineProcess process(KETH_ENGINE_TOOL, args, env);
  process.CloseInput();
  ToolRun run;
  for (std::optional<std::string> line; (line = process.ReadLine(120));) run.out += *line + "\n";
  run.status = process.Wait();
  run.err = process.Errors();
  return run;
}

TEST(EngineTool, PerftCountsTheLeaves) {
  const ToolRun run = RunTool({"perft", "6"});
  EXPECT_EQ(run.status, 0) << run.err;
  // rfind with position 0 tests for a prefix; the time after it differs from run to run.
  EXPECT_EQ(run.out.rfind("perft 6: 36768 leaves in ", 0), 0u) << run.out;
  const ToolRun divide = RunTool({"perft", "--rules", "english", "--divide", "2"});
  EXPECT_EQ(divide.status, 0);
  // The line end before the move ties the match to the start of a line. Seven first moves with
  // seven replies each make the 49 leaves below.
  EXPECT_NE(divide.out.find("\n11-15 7\n"), std::string::npos) << divide.out;
  EXPECT_NE(divide.out.find("perft 2: 49 leaves"), std::string::npos) << divide.out;
  // The king's capture onto the far row: one move under Keth's rules, one under English.
  const std::string position = "BeeeeeeeeeeeeeeeeeeeeeeBewweeeeee";
  // With no --rules the tool plays Keth's rules. The king on 23 takes 26 and stops on 30; the
  // blank after "23x30" rules out the longer English capture, which goes on to 21.
  EXPECT_NE(RunTool({"perft", "--position", position, "--divide", "1"}).out.find("23x30 1\n"),
            std::string::npos);
  EXPECT_NE(RunTool({"perft", "--rules", "english", "--position", position, "--divide", "1"})
                .out.find("23x30x21 1\n"),
            std::string::npos);
}

TEST(EngineTool, BuildTablesSavesThemAndSaysHowMany) {
  std::string pattern = (fs::temp_directory_path() / "keth-tool-XXXXXX").string();
  // mkdtemp writes the folder's name over the X's, so it needs a string it may change, and the
  // path is taken from it afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const ToolRun run = RunTool(
      {"build-tables", "--rules", "both", "--pieces", "3", "--tables-dir", folder.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder / "keth-3.egt"));
  EXPECT_TRUE(fs::exists(folder / "english-3.egt"));
  EXPECT_NE(run.out.find("202280 positions"), std::string::npos) << run.out;
  // Progress goes to standard error, apart from the results on standard output.
  EXPECT_NE(run.err.find("building the english endgame tables"), std::string::npos) << run.err;
  // What was saved reads back and checks out.
  const ToolRun check = RunTool(
      {"check-tables", "--rules", "both", "--pieces", "3", "--tables-dir", folder.string()});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("keth-3.egt: 199520 positions, "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(": consistent\n"), std::string::npos) << check.out;
  { std::ofstream(folder / "english-3.egt", std::ios::binary | std::ios::app) << "x"; }
  // The braces above close the stream, so the extra byte is in the file before the tool opens it.
  // One byte too many must be noticed and the file named.
  const ToolRun damaged = RunTool(
      {"check-tables", "--rules", "english", "--pieces", "3", "--tables-dir", folder.string()});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("english-3.egt"), std::string::npos) << damaged.err;
  // The data folder is found through XDG_DATA_HOME when no folder is given.
  const ToolRun data =
      RunTool({"build-tables", "--pieces", "2"}, {"XDG_DATA_HOME=" + folder.string()});
  EXPECT_EQ(data.status, 0) << data.err;
  EXPECT_TRUE(fs::exists(folder / "keth" / "engine" / "keth-2.egt"));
  // A folder that cannot be made: built, not saved, exit status 1.
  { std::ofstream(folder / "plain-file") << "x"; }
  // A path below a regular file cannot become a folder whatever the user's rights, so this fails
  // for root too.
  const ToolRun blocked = RunTool(
      {"build-tables", "--pieces", "2", "--tables-dir", (folder / "plain-file" / "x").string()});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.out.find("in memory"), std::string::npos) << blocked.out;
  fs::remove_all(folder);
}

TEST(EngineTool, BenchSearchesToItsDepth) {
  const ToolRun run = RunTool({"bench", "--depth", "8"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("depth 8: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(" nodes in "), std::string::npos);
}

struct BadLine {
  std::string name;
  std::vector<std::string> args;
  std::string error;
};

// Each row makes one mistake, so the message can come from nothing else: "perft --fast 3" has a
// good depth and is refused for its option.
const BadLine kBadLines[] = {
    {"no command", {}, "Usage: keth-engine"},
    {"an unknown command", {"play"}, "unknown command \"play\""},
    {"an unknown option", {"perft", "--fast", "3"}, "unknown option --fast"},
    {"a depth that is no number", {"perft", "deep"}, "DEPTH is a whole number"},
    {"perft without a depth", {"perft"}, "perft needs one DEPTH"},
    {"an unknown rule set", {"perft", "--rules", "polish", "3"}, "--rules is keth or english"},
    {"a position that is none", {"perft", "--position", "Bxx", "3"}, "is not a position"},
    {"too many pieces for the tables",
     {"build-tables", "--pieces", "9"},
     "--pieces is a whole number from 2 to 5"},
    {"an option without its value", {"hub", "--tables-dir"}, "--tables-dir needs a value"},
    {"words after hub", {"hub", "now"}, "hub takes no words"},
};

// GoogleTest finds this by the argument's namespace and prints the name where it would otherwise
// dump the struct's bytes.
void PrintTo(const BadLine& c, std::ostream* out) {
  *out << c.name;
}

class BadCommandLines : public ::testing::TestWithParam<BadLine> {};

// Status 2 marks a command line that was refused, while 1 stands for work that failed, as with the
// damaged table above. Standard output stays empty, so the message cannot be taken for a result.
TEST_P(BadCommandLines, ExitWithStatusTwoAndSayWhy) {
  const ToolRun run = RunTool(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// GoogleTest allows no blanks in test names and wants them unique, so the row's name goes through
// CaseName together with its index.
INSTANTIATE_TEST_SUITE_P(KethEngine, BadCommandLines, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) {
                           return test::CaseName(info.index, info.param.name);
                         });

}  // namespace
}  // namespace keth
