// The sound log's lines and numbers, and the clock that plays the queue without a speaker.
#include "host/sound_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/sound_clock.h"
#include "support/case_name.h"
#include "support/test_host.h"

namespace keth {
namespace {

// Checks the text form of sounds and the timing of a clock that needs no audio device. The log
// tests compare formatted numbers and lines, then read back a real file in a temporary folder. The
// clock tests fill a SoundQueue and step a SoundClock through it by hand, using the same line
// format to name what started. Queue and clock are separate objects, so a sound leaves the queue
// when it starts, not when it ends.
struct NumberCase {
  double value;
  std::string text;
};

class LogNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LogNumber, IsWrittenExactlyAndShort) {
  EXPECT_EQ(FormatLogNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, LogNumber,
    ::testing::Values(NumberCase{7.0 / 64, "0.109375"}, NumberCase{1.0 / 64, "0.015625"},
                      NumberCase{0.5, "0.5"}, NumberCase{0.25, "0.25"}, NumberCase{440.0, "440"},
                      NumberCase{3.0 / 128, "0.0234375"}, NumberCase{1.0 / 6, "0.166666667"},
                      NumberCase{261.6255653005986, "261.625565301"}, NumberCase{0.0, "0"},
                      NumberCase{60.0 / 150, "0.4"}, NumberCase{2.0, "2"}, NumberCase{1e-12, "0"}),
    [](const auto& info) { return test::CaseName(info.index, info.param.text); });

TEST(SoundLog, LinesByKind) {
  EXPECT_EQ(SoundLogLine({Sound::Kind::Tone, 440.0, 7.0 / 64}), "tone 440 0.109375");
  EXPECT_EQ(SoundLogLine({Sound::Kind::Rest, 0.0, 1.0 / 64}), "rest 0.015625");
  EXPECT_EQ(SoundLogLine({Sound::Kind::Beep, 800.0, 0.25}), "beep");
}

TEST(SoundLog, FileReceivesOneLinePerSound) {
  const auto folder = test::MakeTempFolder();
  const auto path = folder / "sounds.log";
  {
    // The log lives in its own block so that it is destroyed, and its file closed, before the
    // lines are read back.
    SoundLog log;
    std::string error;
    ASSERT_TRUE(log.Open(path, &error)) << error;
    log.Write({Sound::Kind::Tone, 523.25, 0.25});
    log.Write({Sound::Kind::Beep, 800.0, 0.25});
  }
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"tone 523.25 0.25", "beep"}));
  std::filesystem::remove_all(folder);
}

TEST(SoundLog, UnwritablePathIsReported) {
  SoundLog log;
  std::string error;
  EXPECT_FALSE(log.Open("/nonexistent-folder/x/sounds.log", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x/sounds.log"), std::string::npos);
  log.Write({Sound::Kind::Beep, 800.0, 0.25});  // a closed log writes nothing
  EXPECT_FALSE(log.IsOpen());
}

// Runs the clock in 2 ms steps and notes when each sound started.
struct Played {
  std::vector<std::string> lines;
  std::vector<int> steps;
};

// An entry in steps is the number of the Advance call that started the sound; several sounds may
// share one number. Clock and queue belong to the caller, so a second call goes on where the first
// stopped.
Played RunSteps(SoundClock& clock, SoundQueue& queue, int steps, int firstStep = 0) {
  Played played;
  for (int step = firstStep; step < firstStep + steps; ++step) {
    clock.Advance(queue, 0.002, [&](const Sound& sound) {
      played.lines.push_back(SoundLogLine(sound));
      played.steps.push_back(step);
    });
  }
  return played;
}

TEST(SoundClock, EachSoundStartsWhenThePreviousHasRunItsLength) {
  SoundQueue queue;
  SoundClock clock;
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Tone, 440.0, 0.125}));
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Rest, 0.0, 0.01}));
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Tone, 880.0, 0.01}));
  const Played played = RunSteps(clock, queue, 200);
  EXPECT_EQ(played.lines,
            (std::vector<std::string>{"tone 440 0.125", "rest 0.01", "tone 880 0.01"}));
  // The tone ends 0.125 s in, in the middle of step 62; the rest ends at 0.135 s.
  EXPECT_EQ(played.steps, (std::vector<int>{0, 62, 67}));
  EXPECT_FALSE(clock.Playing());
}

TEST(SoundClock, QueueKeepsWhatHasNotStarted) {
  SoundQueue queue;
  SoundClock clock;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.TryPush({Sound::Kind::Tone, 440.0, 0.1}));
  // Ten steps are 0.02 s, well inside the first tone's 0.1 s.
  RunSteps(clock, queue, 10);
  EXPECT_EQ(queue.Size(), 2u);
  EXPECT_TRUE(clock.Playing());
}

TEST(SoundClock, StopCutsTheSoundShort) {
  SoundQueue queue;
  SoundClock clock;
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Tone, 440.0, 10.0}));
  RunSteps(clock, queue, 1);
  clock.Stop();
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Rest, 0.0, 0.5}));
  const Played played = RunSteps(clock, queue, 1);
  EXPECT_EQ(played.lines, std::vector<std::string>{"rest 0.5"});
}

TEST(SoundClock, FaultyLengthsDoNotStallThePlayer) {
  SoundQueue queue;
  SoundClock clock;
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Tone, 440.0, -1.0}));
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Tone, 440.0, std::nan("")}));
  ASSERT_TRUE(queue.TryPush({Sound::Kind::Rest, 0.0, 0.0}));
  // All three must start within a single step. A NaN compares false with everything, so a plain
  // wait for the remaining time to run out could last forever.
  const Played played = RunSteps(clock, queue, 1);
  EXPECT_EQ(played.lines.size(), 3u);
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace keth
