// The pacing of key scripts, against a model of the program's ReadKey loops: keys only
// while the program waits, directives once it is idle, <ahead> keys while it is busy.
#include "host/key_feeder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace keth {
namespace {

// The program side: a key buffer, ReadKey with its idle step, and the usual loops.
class ModelProgram : public ScriptSink {
 public:
  explicit ModelProgram(const std::string& script) {
    const KeyScript parsed = ParseKeyScript(script);
    EXPECT_FALSE(parsed.error);
    feeder = KeyFeeder(parsed.items);
    feeder.Begin(*this);
  }

  void PushKey(const std::string& key) override { buffer.push_back(key); }
  void TakeShot(const std::string& path) override { shots.push_back(path + " of " + screen); }
  double ClockSeconds() const override { return clock; }

  std::string ReadKey() {
    if (buffer.empty()) {
      clock += 0.002;
      ++idles;
      if (feeder.Idle(*this)) ended = true;
      return "";
    }
    const std::string key = buffer.front();
    buffer.pop_front();
    feeder.KeyTaken(*this);
    return key;
  }
  // A prompt's flush of earlier keys.
  std::vector<std::string> Flush() {
    std::vector<std::string> eaten;
    for (std::string key = ReadKey(); !key.empty(); key = ReadKey()) eaten.push_back(key);
    return eaten;
  }
  // A wait for a key; "<ended>" once the feeder reports the script used up.
  std::string WaitKey() {
    for (int pass = 0; pass < 100000; ++pass) {
      const std::string key = ReadKey();
      if (!key.empty()) return key;
      if (ended) return "<ended>";
    }
    return "<still waiting>";
  }

  KeyFeeder feeder;
  std::deque<std::string> buffer;
  std::vector<std::string> shots;
  std::string screen = "start";
  double clock = 0.0;
  long idles = 0;
  bool ended = false;
};

TEST(KeyFeeder, TypesOneKeyPerWaitInOrder) {
  ModelProgram program("ab<Enter>");
  EXPECT_EQ(program.WaitKey(), "a");
  EXPECT_EQ(program.WaitKey(), "b");
  EXPECT_EQ(program.WaitKey(), "\r");
  EXPECT_EQ(program.WaitKey(), "<ended>");
}

TEST(KeyFeeder, AKeyArrivesOnlyAfterReadKeyFoundNone) {
  ModelProgram program("xy");
  EXPECT_TRUE(program.buffer.empty());  // nothing before the program has waited
  EXPECT_EQ(program.ReadKey(), "");
  EXPECT_EQ(program.buffer.size(), 1u);
  EXPECT_EQ(program.ReadKey(), "x");
  EXPECT_TRUE(program.buffer.empty());  // y waits for the next empty ReadKey
  EXPECT_EQ(program.ReadKey(), "");
  EXPECT_EQ(program.ReadKey(), "y");
}

TEST(KeyFeeder, AFlushBeforeEachPromptEatsNoScriptKey) {
  ModelProgram program("xyz");
  std::string typed;
  for (int prompt = 0; prompt < 3; ++prompt) {
    EXPECT_TRUE(program.Flush().empty());
    typed += program.WaitKey();
  }
  EXPECT_EQ(typed, "xyz");
}

TEST(KeyFeeder, AheadKeyArrivesWhenThePreviousKeyIsTaken) {
  ModelProgram program("x<ahead>yz");
  EXPECT_EQ(program.WaitKey(), "x");
  ASSERT_EQ(program.buffer.size(), 1u);  // typed while the program works on x
  EXPECT_EQ(program.buffer.front(), "y");
  EXPECT_EQ(program.WaitKey(), "y");
  EXPECT_EQ(program.WaitKey(), "z");
}

TEST(KeyFeeder, AheadKeyIsEatenByAFlush) {
  ModelProgram program("x<ahead>yz");
  EXPECT_EQ(program.WaitKey(), "x");
  EXPECT_EQ(program.Flush(), std::vector<std::string>{"y"});
  EXPECT_EQ(program.WaitKey(), "z");
}

TEST(KeyFeeder, AheadMarksInARowAreTypedTogether) {
  ModelProgram program("x<ahead>a<ahead>bc");
  EXPECT_EQ(program.WaitKey(), "x");
  EXPECT_EQ(program.buffer, (std::deque<std::string>{"a", "b"}));
  EXPECT_EQ(program.Flush(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(program.WaitKey(), "c");
}

TEST(KeyFeeder, AheadAtTheStartIsInTheBufferBeforeTheProgramRuns) {
  ModelProgram program("<ahead>ab");
  EXPECT_EQ(program.buffer, std::deque<std::string>{"a"});
  EXPECT_EQ(program.Flush(), std::vector<std::string>{"a"});
  EXPECT_EQ(program.WaitKey(), "b");
}

TEST(KeyFeeder, ShotWaitsUntilReadKeyFoundNoneTwice) {
  ModelProgram program("a<shot p.png>b");
  EXPECT_EQ(program.WaitKey(), "a");
  EXPECT_EQ(program.ReadKey(), "");  // a flush after the key
  EXPECT_TRUE(program.shots.empty());
  program.screen = "prompt";  // the program draws its prompt, then waits
  EXPECT_EQ(program.WaitKey(), "b");
  EXPECT_EQ(program.shots, std::vector<std::string>{"p.png of prompt"});
}

TEST(KeyFeeder, DirectivesInARowAreCarriedOutInOneIdleStep) {
  ModelProgram program("<shot 1.png><shot 2.png>k");
  program.ReadKey();
  EXPECT_TRUE(program.shots.empty());
  program.ReadKey();
  EXPECT_EQ(program.shots.size(), 2u);
  EXPECT_EQ(program.buffer, std::deque<std::string>{"k"});
}

TEST(KeyFeeder, WaitLetsTheClockRunBeforeTheNextKey) {
  ModelProgram program("a<wait 100>b");
  EXPECT_EQ(program.WaitKey(), "a");
  const double taken = program.clock;
  EXPECT_EQ(program.WaitKey(), "b");
  EXPECT_GE(program.clock - taken, 0.100 - 1e-9);
  EXPECT_LE(program.clock - taken, 0.100 + 0.006);
}

TEST(KeyFeeder, ShotAfterWaitShowsTheScreenAfterTheWait) {
  ModelProgram program("<wait 10><shot end.png>");
  for (int i = 0; i < 3; ++i) program.ReadKey();
  EXPECT_TRUE(program.shots.empty());
  program.screen = "later";
  EXPECT_EQ(program.WaitKey(), "<ended>");
  EXPECT_EQ(program.shots, std::vector<std::string>{"end.png of later"});
}

TEST(KeyFeeder, UsedUpOnlyWhenTheProgramWaitsTwice) {
  ModelProgram program("");
  EXPECT_TRUE(program.feeder.UsedUp());
  program.ReadKey();
  EXPECT_FALSE(program.ended);  // one empty ReadKey may be a flush
  program.ReadKey();
  EXPECT_TRUE(program.ended);
}

TEST(KeyFeeder, NotUsedUpWhileAWaitRuns) {
  ModelProgram program("<wait 50>");
  for (int i = 0; i < 10; ++i) program.ReadKey();
  EXPECT_FALSE(program.feeder.UsedUp());
  EXPECT_FALSE(program.ended);
  EXPECT_EQ(program.WaitKey(), "<ended>");
  EXPECT_GE(program.clock, 0.050);
}

}  // namespace
}  // namespace keth
