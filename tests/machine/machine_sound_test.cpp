// Tests of the machine's speaker: background tunes return at once, a full queue waits
// without losing or reordering sounds, foreground tunes wait until played, faults queue
// nothing, the music state carries between calls, and the beep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/music_string.h"
#include "machine/platform_error.h"
#include "machine/sound_cues.h"
#include "support/test_host.h"

namespace keth {
namespace {

using Kind = Sound::Kind;

// Counts the pauses the machine asks for while the clock and the player run on.
struct CountingHost : test::ScriptedHost {
  // The base call has to stay: it moves the clock and the player on, and without it a machine
  // waiting for room would wait forever. PlayOut calls the base version directly, so its own steps
  // are not counted in `pauses`.
  void Pause(Machine& machine) override {
    ++pauses;
    test::ScriptedHost::Pause(machine);
  }
  long pauses = 0;
};

class MachineSound : public ::testing::Test {
 protected:
  MachineSound() : drive(test::MakeTempFolder()), machine(host, drive, "") {}
  // The error code overload keeps a failed removal from throwing out of the destructor.
  ~MachineSound() override {
    std::error_code ec;
    std::filesystem::remove_all(drive, ec);
  }

  // Lets the player run until every queued sound has started.
  void PlayOut() {
    while (!machine.soundQueue().Empty()) host.test::ScriptedHost::Pause(machine);
  }
  // Takes the sounds out of the queue, so a second call finds nothing. Check the queue's size or
  // fullness before calling this.
  std::vector<Sound> Queued() {
    std::vector<Sound> sounds;
    Sound s;
    while (machine.soundQueue().TryPop(s)) sounds.push_back(s);
    return sounds;
  }
  // Expected sounds come from the parser itself, so comparisons with them test queueing and order,
  // not the notes. Parsing starts from `state`, by default a fresh one, not from the machine's
  // current state.
  static std::vector<Sound> SoundsOf(const std::string& music, const MusicState& state = {}) {
    std::vector<Sound> sounds;
    for (const TuneSound& s : ParseMusicString(music, state).sounds) sounds.push_back(s.sound);
    return sounds;
  }
  // A wrong size ends only this helper, before the loop could index past the shorter list; the
  // calling test runs on.
  static void ExpectSame(const std::vector<Sound>& actual, const std::vector<Sound>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(actual[i].kind, expected[i].kind) << "sound " << i;
      EXPECT_DOUBLE_EQ(actual[i].hz, expected[i].hz) << "sound " << i;
      EXPECT_DOUBLE_EQ(actual[i].seconds, expected[i].seconds) << "sound " << i;
    }
  }

  // The order of these members matters: the machine is built from `host` and `drive`, so both must
  // be declared before it.
  CountingHost host;
  std::filesystem::path drive;
  Machine machine;
};

TEST_F(MachineSound, BackgroundTuneIsQueuedWithoutWaiting) {
  machine.PlayTune("MB");
  machine.PlayTune(kEndOfGameTune);
  EXPECT_EQ(host.pauses, 0);
  EXPECT_TRUE(host.played.empty());
  EXPECT_TRUE(machine.musicState().background);
  ExpectSame(Queued(), SoundsOf(kEndOfGameTune));
}

TEST_F(MachineSound, FullQueueWaitsAndKeepsEverySoundInOrder) {
  machine.PlayTune("MB");
  const std::string twice = std::string(kEndOfGameTune) + kEndOfGameTune;
  machine.PlayTune(twice);
  EXPECT_GT(host.pauses, 0);
  EXPECT_EQ(machine.soundQueue().Size(), SoundQueue::kCapacity);
  // What played while the call waited, then what is still queued: the whole string.
  std::vector<Sound> heard = host.played;
  // Played sounds come first because they left the front of the queue. A lost, doubled or swapped
  // sound makes the joined list differ from the parsed string.
  for (const Sound& s : Queued()) heard.push_back(s);
  ExpectSame(heard, SoundsOf(twice));
}

TEST_F(MachineSound, SecondBackgroundTuneWaitsOnlyForRoom) {
  machine.PlayTune("MB");
  machine.PlayTune(kEndOfGameTune);
  // The first tune's 32 sounds leave 6 of the 38 places free, so 26 sounds must leave the queue
  // before this call can return.
  machine.PlayTune(kEndOfGameTune);
  EXPECT_GT(host.pauses, 0);
  // 64 sounds, 38 places: the call returned as soon as the last one fitted.
  EXPECT_EQ(host.played.size(), 64 - SoundQueue::kCapacity);
  PlayOut();
  std::vector<Sound> expected = SoundsOf(kEndOfGameTune);
  // The copy is needed because a vector may not insert a range of its own elements: growing it
  // would invalidate the iterators.
  const std::vector<Sound> again = expected;
  expected.insert(expected.end(), again.begin(), again.end());
  ExpectSame(host.played, expected);
}

TEST_F(MachineSound, ForegroundTuneReturnsWhenPlayed) {
  const double start = host.clockSeconds;
  machine.PlayTune("L16O2C");
  EXPECT_TRUE(machine.soundQueue().Empty());
  ExpectSame(host.played, {{Kind::Tone, 262.0, 7.0 / 64}, {Kind::Rest, 0.0, 1.0 / 64}});
  const double waited = host.clockSeconds - start;
  // At the default tempo of 120 a quarter note lasts 0.5 s and a sixteenth 0.125 s, split 7/8 tone
  // and 1/8 rest. The lower bound allows for rounding, the upper for the last pause overshooting
  // the end.
  EXPECT_GE(waited, 0.125 - 1e-9);
  EXPECT_LE(waited, 0.125 + 0.01);
}

TEST_F(MachineSound, ForegroundPartIsPlayedBeforeTheBackgroundPartIsQueued) {
  machine.PlayTune("L16O2CMBE");
  ExpectSame(host.played, SoundsOf("L16O2C"));
  // Parsed alone, E would get the default octave 4 and length 4, so the state that "L16O2" left
  // behind is rebuilt here.
  MusicState state;
  state.octave = 2;
  state.length = 16;
  ExpectSame(Queued(), SoundsOf("E", state));
  EXPECT_TRUE(machine.musicState().background);
}

TEST_F(MachineSound, BackToForegroundWaitsForEverythingQueuedBefore) {
  // C is queued as background, but MF makes the call wait for E, and C stands ahead of it in the
  // queue. Both must therefore have played when the call returns.
  machine.PlayTune("MBL16O2CMFE");
  EXPECT_TRUE(machine.soundQueue().Empty());
  ExpectSame(host.played, SoundsOf("L16O2CE"));
  EXPECT_FALSE(machine.musicState().background);
}

TEST_F(MachineSound, FaultyStringQueuesNothingAndKeepsTheState) {
  // Each string starts with a valid MB, and some go on with valid settings or a note before the
  // fault. A machine that applied commands while still parsing would be caught with `background`
  // set, tempo 90 or a queued C.
  const std::vector<std::string> faulty = {"MBL16O2CO7", "MBT90L0", "MBCB+", "MBC ", "MBT"};
  for (const std::string& music : faulty) {
    try {
      machine.PlayTune(music);
      ADD_FAILURE() << "accepted " << music;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.text(), kIllegalFunctionCall) << music;
    }
    EXPECT_TRUE(machine.soundQueue().Empty()) << music;
    EXPECT_TRUE(host.played.empty()) << music;
    const MusicState& state = machine.musicState();
    EXPECT_FALSE(state.background) << music;
    EXPECT_EQ(state.tempo, 120) << music;
    EXPECT_EQ(state.octave, 4) << music;
    EXPECT_EQ(state.length, 4) << music;
  }
  EXPECT_EQ(host.pauses, 0);
}

TEST_F(MachineSound, TempoCarriesIntoLaterCalls) {
  machine.PlayTune("MB");
  machine.PlayTune("O2A");
  machine.PlayTune("T90");
  machine.PlayTune("O2A");
  const std::vector<Sound> queued = Queued();
  // Each A gives a tone and a rest, while MB and T90 give no sound, so entries 0 and 2 are the
  // tones. At T90 a quarter lasts 240 / (90 * 4) = 0.667 s, of which 7/8 sounds.
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_DOUBLE_EQ(queued[0].seconds, 0.875 * 0.5);
  EXPECT_DOUBLE_EQ(queued[2].seconds, 0.875 * 240.0 / 360.0);
  EXPECT_EQ(machine.musicState().tempo, 90);
}

TEST_F(MachineSound, TwoGameEndsPlayTheSameTune) {
  machine.PlayTune("MB");
  machine.PlayTune(kEndOfGameTune);
  PlayOut();
  // This run starts from the state the first one left. It still has to match the tune parsed from
  // a fresh state, so the tune may not depend on settings carried over.
  machine.PlayTune("MB");
  machine.PlayTune(kEndOfGameTune);
  PlayOut();
  std::vector<Sound> expected = SoundsOf(kEndOfGameTune);
  const std::vector<Sound> again = expected;
  expected.insert(expected.end(), again.begin(), again.end());
  ExpectSame(host.played, expected);
}

TEST_F(MachineSound, BeepIsQueuedAndDoesNotWait) {
  machine.Beep();
  EXPECT_EQ(host.pauses, 0);
  const std::vector<Sound> queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].kind, Kind::Beep);
  EXPECT_GT(queued[0].hz, 0.0);
  EXPECT_GT(queued[0].seconds, 0.0);
  EXPECT_LE(queued[0].seconds, 0.5);
}

TEST_F(MachineSound, BeepWaitsForRoomInAFullQueue) {
  machine.PlayTune("MB");
  // Each "O2C" queues a tone and a rest, so half the capacity in calls fills the queue exactly,
  // without a single wait.
  for (std::size_t i = 0; i < SoundQueue::kCapacity / 2; ++i) machine.PlayTune("O2C");
  ASSERT_TRUE(machine.soundQueue().Full());
  EXPECT_EQ(host.pauses, 0);
  machine.Beep();
  EXPECT_GT(host.pauses, 0);
  // Only one sound had to leave to make room, and the beep takes the last place behind the notes
  // instead of overtaking them.
  ASSERT_EQ(host.played.size(), 1u);
  const std::vector<Sound> queued = Queued();
  ASSERT_EQ(queued.size(), SoundQueue::kCapacity);
  EXPECT_EQ(queued.back().kind, Kind::Beep);
}

}  // namespace
}  // namespace keth
