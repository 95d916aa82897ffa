// The headless host on a real machine: the virtual clock, sounds logged as they start,
// sounds dropped at the end, scripted keys and pictures, and the end of the script.
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "host/clock_time.h"
#include "machine/platform_error.h"
#include "support/test_host.h"

namespace keth {
namespace {

class HeadlessHostRun : public ::testing::Test {
 protected:
  ~HeadlessHostRun() override { std::filesystem::remove_all(folder); }

  // A host with this script, its log in the folder, and a machine on it.
  void Start(const std::string& script, const std::string& clock = "2026-03-07 14:05:33") {
    auto log = std::make_unique<SoundLog>();
    ASSERT_TRUE(log->Open(folder / "sounds.log", nullptr));
    const KeyScript parsed = ParseKeyScript(script);
    ASSERT_FALSE(parsed.error);
    host = std::make_unique<HeadlessHost>(parsed.items, *ParseClock(clock), std::move(log));
    std::filesystem::create_directories(folder / "drive");
    machine = std::make_unique<Machine>(*host, folder / "drive", "");
    host->Attach(*machine);
  }
  std::vector<std::string> LogLines() const {
    return e2e::Sandbox::ReadLines(folder / "sounds.log");
  }
  void Pauses(int n) {
    for (int i = 0; i < n; ++i) host->Pause(*machine);
  }

  std::filesystem::path folder = test::MakeTempFolder();
  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<Machine> machine;
};

constexpr double kStepSeconds = kPacingStepMicroseconds / 1e6;

TEST_F(HeadlessHostRun, EveryIdleAndPauseStepMovesTheClockOnePacingStep) {
  Start("<wait 5000>");
  for (int i = 0; i < 250; ++i) EXPECT_EQ(machine->ReadKey(), "");
  Pauses(250);
  EXPECT_NEAR(host->ElapsedSeconds(), 500 * kStepSeconds, 1e-9);
  EXPECT_EQ(machine->TimeText(), "14:05:34");
  EXPECT_EQ(machine->DateText(), "03-07-2026");
}

TEST_F(HeadlessHostRun, ClockRunsOnPastMidnight) {
  Start("", "2026-12-31 23:59:59");
  Pauses(400);  // 1.2 s
  EXPECT_EQ(machine->DateText(), "01-01-2027");
  EXPECT_EQ(machine->TimeText(), "00:00:00");
  EXPECT_NEAR(machine->SecondsSinceMidnight(), 400 * kStepSeconds - 1.0, 1e-6);
}

TEST_F(HeadlessHostRun, SoundsAreLoggedWhenTheyStartNotWhenQueued) {
  Start("");
  ASSERT_TRUE(machine->soundQueue().TryPush({Sound::Kind::Tone, 440.0, 7.0 / 64}));
  ASSERT_TRUE(machine->soundQueue().TryPush({Sound::Kind::Rest, 0.0, 1.0 / 64}));
  EXPECT_TRUE(LogLines().empty());
  Pauses(1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"tone 440 0.109375"});
  Pauses(54);  // 0.110 s: the tone has run its 0.109375 s
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"tone 440 0.109375", "rest 0.015625"}));
}

TEST_F(HeadlessHostRun, ForegroundTuneTakesItsTimeOnTheVirtualClock) {
  Start("");
  machine->PlayTune("T120L4CDE");  // three quarter notes at 120: 1.5 s
  long tones = 0;
  for (const std::string& line : LogLines()) tones += line.rfind("tone ", 0) == 0;
  EXPECT_EQ(tones, 3);
  EXPECT_GE(host->ElapsedSeconds(), 1.5 - 0.01);
  EXPECT_LE(host->ElapsedSeconds(), 1.5 + 0.01);
}

TEST_F(HeadlessHostRun, EndProgramDropsQueuedSoundsUnlogged) {
  Start("");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(machine->soundQueue().TryPush({Sound::Kind::Tone, 440.0, 0.5}));
  }
  Pauses(1);
  EXPECT_THROW(machine->EndProgram(), ProgramEnd);
  EXPECT_TRUE(machine->soundQueue().Empty());
  Pauses(1000);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"tone 440 0.5"});
}

TEST_F(HeadlessHostRun, ScriptKeysReachReadKeyAndTheEndIsReported) {
  Start("a<Up>");
  std::vector<std::string> keys;
  try {
    for (int pass = 0; pass < 100; ++pass) {
      const std::string key = machine->ReadKey();
      if (!key.empty()) keys.push_back(key);
    }
    ADD_FAILURE() << "the script end was not reported";
  } catch (const KeyScriptEnded&) {
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", std::string("\0H", 2)}));
}

TEST_F(HeadlessHostRun, ShotPicturesPageZeroWhileTheProgramWaits) {
  const std::string shot = (folder / "shot.png").string();
  Start("x<shot " + shot + ">y");
  EXPECT_EQ(machine->ReadKey(), "");
  EXPECT_EQ(machine->ReadKey(), "x");
  machine->FillBox(10, 20, 30, 40, 12);
  EXPECT_EQ(machine->ReadKey(), "");
  EXPECT_FALSE(std::filesystem::exists(shot));
  EXPECT_EQ(machine->ReadKey(), "");
  const auto picture = e2e::ReadShot(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->at(10, 20), 12);
  EXPECT_EQ(picture->at(30, 40), 12);
  EXPECT_EQ(picture->at(31, 40), 0);
  EXPECT_EQ(machine->ReadKey(), "y");
}

TEST_F(HeadlessHostRun, WaitAdvancesTheClockBeforeTheNextKey) {
  Start("a<wait 1000>b");
  while (machine->ReadKey() != "a") {
  }
  const double taken = host->ElapsedSeconds();
  while (machine->ReadKey() != "b") {
  }
  EXPECT_NEAR(host->ElapsedSeconds() - taken, 1.0, 3 * kStepSeconds + 1e-9);
}

}  // namespace
}  // namespace keth
