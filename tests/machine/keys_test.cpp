// Tests of the keyboard buffer: ReadKey never waits, hands the host one idle step when
// empty, and returns keys in the order typed.
#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::ScriptedHost;
using test::TestGame;

class CountingHost : public ScriptedHost {
 public:
  void KeyTaken(Machine&) override { ++taken; }
  int taken = 0;
};

TEST(KeyBuffer, NoKeyWaitingReturnsEmptyAfterOneIdleStep) {
  TestGame t;
  EXPECT_EQ(t.machine.ReadKey(), "");
  EXPECT_EQ(t.host.idleCalls, 1);
}

TEST(KeyBuffer, AKeyPushedDuringIdleComesWithTheNextCall) {
  TestGame t;
  t.host.Type("q");
  EXPECT_EQ(t.machine.ReadKey(), "");
  EXPECT_EQ(t.machine.keysWaiting(), 1u);
  EXPECT_EQ(t.machine.ReadKey(), "q");
  EXPECT_EQ(t.host.idleCalls, 1);
}

// A key typed while the program was busy has reached the host before ReadKey is asked:
// it counts as waiting, and is not held back for the call after an empty one.
TEST(KeyBuffer, AKeyThatReachedTheHostIsReturnedAtOnce) {
  TestGame t;
  t.host.TypeWhileBusy("q");
  t.host.TypeWhileBusy(ScriptedHost::Extended(72));
  EXPECT_EQ(t.machine.ReadKey(), "q");
  EXPECT_EQ(t.machine.ReadKey(), ScriptedHost::Extended(72));
  EXPECT_EQ(t.host.idleCalls, 0);
  EXPECT_EQ(t.machine.ReadKey(), "");
}

TEST(KeyBuffer, KeysComeOutInTheOrderTyped) {
  TestGame t;
  const std::string keys[] = {
      "a", "Z", "\r", "\x1b", "\b", std::string("\0S", 2), std::string("\0H", 2)};
  for (const auto& k : keys) t.machine.PushKey(k);
  for (const auto& k : keys) EXPECT_EQ(t.machine.ReadKey(), k);
  EXPECT_EQ(t.host.idleCalls, 0);
  EXPECT_EQ(t.machine.ReadKey(), "");
}

TEST(KeyBuffer, DeleteGivesNulAndScanCode83) {
  TestGame t;
  t.host.Key(ScriptedHost::Extended(83));
  std::string key;
  while ((key = t.machine.ReadKey()).empty()) {
  }
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(key[0], '\0');
  EXPECT_EQ(key[1], 83);
}

TEST(KeyBuffer, TheHostHearsOfEveryKeyTaken) {
  CountingHost host;
  Machine machine(host, test::MakeTempFolder(), "");
  machine.PushKey("x");
  machine.PushKey("y");
  machine.ReadKey();
  EXPECT_EQ(host.taken, 1);
  machine.ReadKey();
  machine.ReadKey();
  EXPECT_EQ(host.taken, 2);
  std::filesystem::remove_all(machine.driveRoot());
}

}  // namespace
}  // namespace keth
