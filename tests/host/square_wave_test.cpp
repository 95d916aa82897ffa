// Tests of the square-wave synthesizer: pitch by zero crossings, silence, sample-exact
// timing of a whole tune, no clicks where sounds meet, started-sound reports and Reset.
#include "host/sdl/square_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "machine/music_string.h"
#include "machine/sound_cues.h"

namespace keth {
namespace {

using Kind = Sound::Kind;
// Frames per second. A hundredth of a second is exactly 441 frames, but 1/64 s is 689.0625, which
// is why the tune tests have to deal with rounding.
constexpr int kRate = 44100;

std::vector<std::int16_t> RenderFrames(SquareWaveSynth& synth, int frames) {
  // The buffer starts out non-zero, so a frame that Render leaves unwritten cannot pass for
  // silence.
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames), 12345);
  synth.Render(out.data(), frames);
  return out;
}

// Falling zero crossings (from above zero to below), zeros skipped.
int FallingCrossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int crossings = 0;
  int lastSign = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int sign = (samples[i] > 0) - (samples[i] < 0);
    // Keeping lastSign across zeros lets 5, 0, -5 count as one crossing; storing the zero would
    // lose it.
    if (sign == 0) continue;
    if (lastSign > 0 && sign < 0) ++crossings;
    lastSign = sign;
  }
  return crossings;
}

int LargestStep(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int largest = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  }
  return largest;
}

// Renders one frame at a time and notes the frame at which each sound left the queue.
std::vector<long> StartFrames(SquareWaveSynth& synth, SoundQueue& queue, long frames,
                              std::vector<std::int16_t>& samples) {
  std::vector<long> starts;
  for (long i = 0; i < frames; ++i) {
    // A start shows as a drop in queue size across one frame, so larger blocks would hide the
    // exact frame. Two sounds leaving in the same frame give a single entry, and callers therefore
    // compare the number of starts with the number of sounds. Frame numbers count from the start
    // of this call, while samples are appended.
    const std::size_t before = queue.Size();
    std::int16_t sample = 0;
    synth.Render(&sample, 1);
    samples.push_back(sample);
    if (queue.Size() < before) starts.push_back(i);
  }
  return starts;
}

TEST(SquareWave, ToneHasItsPitch) {
  for (double hz : {65.0, 196.0, 262.0, 440.0, 1000.0, 4186.0, 7902.0}) {
    SoundQueue queue;
    SquareWaveSynth synth(queue, kRate);
    queue.TryPush({Kind::Tone, hz, 1.0});
    const auto samples = RenderFrames(synth, kRate);
    // One second is rendered, so the crossings equal the pitch in Hz, give or take a cycle cut at
    // either end.
    EXPECT_NEAR(FallingCrossings(samples, 0, samples.size()), hz, 1.0) << hz << " Hz";
  }
}

TEST(SquareWave, BeepIsATone) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  queue.TryPush({Kind::Beep, 0.0, 0.5});  // no pitch given: the bell's own
  queue.TryPush({Kind::Beep, 1200.0, 0.5});
  const auto samples = RenderFrames(synth, kRate);
  // Each beep fills half a second, so the count is half its pitch: 1200 Hz gives 600 crossings.
  EXPECT_NEAR(FallingCrossings(samples, 0, kRate / 2), SquareWaveSynth::kBeepHz / 2, 1.0);
  EXPECT_NEAR(FallingCrossings(samples, kRate / 2, kRate), 600, 1.0);
}

TEST(SquareWave, VolumeIsModerate) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  queue.TryPush({Kind::Tone, 440.0, 0.5});
  const auto samples = RenderFrames(synth, kRate / 2);
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_LE(peak, SquareWaveSynth::kAmplitude);
  EXPECT_GE(peak, SquareWaveSynth::kAmplitude * 9 / 10);
  EXPECT_LE(peak, 32767 / 2);
}

TEST(SquareWave, RestsAndAnEmptyQueueAreSilent) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  auto idle = RenderFrames(synth, 1000);
  for (std::int16_t s : idle) ASSERT_EQ(s, 0);
  queue.TryPush({Kind::Rest, 0.0, 0.1});
  queue.TryPush({Kind::Tone, 440.0, 0.1});
  // These 8820 frames hold the rest in the first 4410 and the tone in the other 4410, so the next
  // block must be silent from its first frame.
  const auto samples = RenderFrames(synth, kRate / 5);
  for (int i = 0; i < kRate / 10; ++i) ASSERT_EQ(samples[i], 0) << "frame " << i;
  EXPECT_GT(LargestStep(samples, kRate / 10, kRate / 5), 1000);  // the tone sounds
  const auto after = RenderFrames(synth, 1000);
  for (std::int16_t s : after) ASSERT_EQ(s, 0);
}

TEST(SquareWave, UnplayableSoundsAreSilentAndTakeTheirTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Sound> cases = {
      {Kind::Tone, 30000.0, 0.01},  // above half the rate
      {Kind::Tone, -440.0, 0.01},
      {Kind::Tone, nan, 0.01},
  };
  for (const Sound& bad : cases) {
    SoundQueue queue;
    SquareWaveSynth synth(queue, kRate);
    queue.TryPush(bad);
    queue.TryPush({Kind::Tone, 440.0, 0.01});
    const auto samples = RenderFrames(synth, 441);
    for (std::int16_t s : samples) ASSERT_EQ(s, 0) << bad.hz;
    // The 441 frames are exactly the 0.01 s of the bad sound. The good tone still being queued
    // proves that the silence lasted its full time and that the next sound is not taken early.
    EXPECT_EQ(queue.Size(), 1u) << bad.hz;
  }
}

TEST(SquareWave, LengthsOfNoneOrNonsenseEndAtOnce) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double seconds : {0.0, -1.0, nan}) {
    SoundQueue queue;
    SquareWaveSynth synth(queue, kRate);
    queue.TryPush({Kind::Tone, 440.0, seconds});
    queue.TryPush({Kind::Tone, 440.0, 0.01});
    // One frame must be enough to pass over the empty sound and start the next. Both are still
    // reported, the second pop overwriting the first in s.
    RenderFrames(synth, 1);
    EXPECT_TRUE(queue.Empty()) << seconds;
    Sound s;
    ASSERT_TRUE(synth.PopStarted(s));
    ASSERT_TRUE(synth.PopStarted(s));
    EXPECT_DOUBLE_EQ(s.seconds, 0.01);
  }
}

TEST(SquareWave, EndlessSoundIsCutAndCanBeReset) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  queue.TryPush({Kind::Tone, 440.0, std::numeric_limits<double>::infinity()});
  queue.TryPush({Kind::Rest, 0.0, 0.01});
  RenderFrames(synth, 1000);
  EXPECT_EQ(queue.Size(), 1u);
  Sound s;
  ASSERT_TRUE(synth.PopStarted(s));
  // The report carries the shortened length, not the infinity that was pushed.
  EXPECT_DOUBLE_EQ(s.seconds, SquareWaveSynth::kLongestSound);
  synth.Reset();
  RenderFrames(synth, 1000);
  EXPECT_TRUE(queue.Empty());
}

// The end-of-game tune at a rate where its lengths are not whole frames: every sound
// starts on the frame nearest its exact time, so nothing drifts over the tune.
TEST(SquareWave, TuneTimingIsFrameExact) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  const Tune tune = ParseMusicString(kEndOfGameTune, MusicState{});
  // Nothing is rendered while the tune is pushed, so the queue must have room for all of it.
  for (const TuneSound& s : tune.sounds) ASSERT_TRUE(queue.TryPush(s.sound));
  std::vector<std::int16_t> samples;
  const std::vector<long> starts = StartFrames(synth, queue, 2 * kRate + 100, samples);
  ASSERT_EQ(starts.size(), tune.sounds.size());
  double exact = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // The exact time is summed in seconds and rounded only here. Lengths of 7/64 s and 1/64 s are
    // 4823.4375 and 689.0625 frames; rounded one by one they make 5512 instead of 5512.5, and over
    // eight such pairs the tune would run four frames early.
    EXPECT_EQ(starts[i], std::lround(exact * kRate)) << "sound " << i;
    exact += tune.sounds[i].sound.seconds;
  }
  for (std::size_t i = 2 * kRate; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0);
  // The probe is frame 88200 - 689 - 10 = 87501, just ahead of a closing gap of 1/64 s.
  EXPECT_NE(samples[2 * kRate - kRate / 64 - 10], 0);  // the last tone is still sounding
}

// Where one sound gives way to the next the level is near zero, so the speaker does not
// click; a tone cut off at full level would step by thousands.
TEST(SquareWave, NoClickWhereSoundsMeet) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  MusicState legato;
  legato.articulation = MusicState::Articulation::Legato;
  const Tune normal = ParseMusicString(kEndOfGameTune, MusicState{});
  // Legato leaves no rest between notes, so tone meets tone directly, and the leap from O6 B to O0
  // C joins a very high pitch to a very low one.
  const Tune joined = ParseMusicString("O2L16CEGAO6BO0C", legato);
  std::vector<Sound> sounds;
  for (const Tune* tune : {&normal, &joined}) {
    for (const TuneSound& s : tune->sounds) sounds.push_back(s.sound);
  }
  std::vector<std::int16_t> samples;
  std::vector<long> starts;
  std::size_t next = 0;
  long frame = 0;
  // The queue is topped up before each block of 1000 frames, so the two tunes together may be
  // longer than it can hold. Adding frame turns the starts within a block into positions in
  // samples.
  while (next < sounds.size() || !queue.Empty()) {
    while (next < sounds.size() && queue.TryPush(sounds[next])) ++next;
    for (long start : StartFrames(synth, queue, 1000, samples)) starts.push_back(frame + start);
    frame += 1000;
  }
  for (long start : StartFrames(synth, queue, kRate, samples)) starts.push_back(frame + start);
  ASSERT_EQ(starts.size(), sounds.size());
  const int bound = SquareWaveSynth::kAmplitude / 20;
  // The first sound is left out because it starts at frame 0 and has no sample before it.
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const std::size_t b = static_cast<std::size_t>(starts[i]);
    EXPECT_LE(std::abs(samples[b] - samples[b - 1]), bound) << "sound " << i;
    EXPECT_LE(std::abs(samples[b]), bound) << "sound " << i;
    EXPECT_LE(std::abs(samples[b - 1]), bound) << "sound " << i;
  }
}

TEST(SquareWave, PhaseRunsOnBetweenTones) {
  // Two tones of one pitch, one after the other, make the same wave as a single tone of
  // their joint length, apart from the fades where they meet.
  SoundQueue splitQueue, wholeQueue;
  SquareWaveSynth split(splitQueue, kRate), whole(wholeQueue, kRate);
  // At 441 Hz a cycle is 100 frames, so half a second is 220.5 cycles and the tones meet in
  // mid-cycle. A second tone that began its phase afresh would be half a cycle out, with its sign
  // reversed.
  splitQueue.TryPush({Kind::Tone, 441.0, 0.5});
  splitQueue.TryPush({Kind::Tone, 441.0, 0.5});
  wholeQueue.TryPush({Kind::Tone, 441.0, 1.0});
  const auto a = RenderFrames(split, kRate);
  const auto b = RenderFrames(whole, kRate);
  const std::size_t fadeEnd = kRate / 2 + 200;
  for (std::size_t i = fadeEnd; i < fadeEnd + 1000; ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i;
}

TEST(SquareWave, StartedSoundsAreReportedInOrderOnceTheyBegin) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  const std::vector<Sound> sounds = {
      {Kind::Tone, 262.0, 0.01}, {Kind::Rest, 0.0, 0.01}, {Kind::Beep, 800.0, 0.01}};
  for (const Sound& s : sounds) queue.TryPush(s);
  Sound report;
  EXPECT_FALSE(synth.PopStarted(report));
  RenderFrames(synth, 1);
  ASSERT_TRUE(synth.PopStarted(report));
  EXPECT_EQ(report.kind, Kind::Tone);
  EXPECT_DOUBLE_EQ(report.hz, 262.0);
  EXPECT_FALSE(synth.PopStarted(report));  // the rest has not begun
  // With the frame already rendered this makes 1324 frames. The rest starts at frame 441 and the
  // beep at 882, so both reports are due.
  RenderFrames(synth, kRate / 100 * 3);
  ASSERT_TRUE(synth.PopStarted(report));
  EXPECT_EQ(report.kind, Kind::Rest);
  ASSERT_TRUE(synth.PopStarted(report));
  EXPECT_EQ(report.kind, Kind::Beep);
  EXPECT_FALSE(synth.PopStarted(report));
}

TEST(SquareWave, ReportsBeyondTheRingAreDroppedNotWaitedFor) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  const std::size_t total = SoundQueue::kCapacity * 2;
  for (std::size_t i = 0; i < total; ++i) {
    // A sound lasts 44.1 frames, so 100 frames let at least two leave the queue and the push below
    // finds room.
    if (queue.Full()) RenderFrames(synth, 100);
    queue.TryPush({Kind::Tone, 100.0 + static_cast<double>(i), 0.001});
  }
  RenderFrames(synth, 10000);
  EXPECT_TRUE(queue.Empty());
  std::vector<double> reported;
  Sound report;
  while (synth.PopStarted(report)) reported.push_back(report.hz);
  ASSERT_EQ(reported.size(), SoundQueue::kCapacity);
  // The pitch serves as a serial number: 100, 101 and so on without a gap means the oldest reports
  // are kept and later ones dropped.
  for (std::size_t i = 0; i < reported.size(); ++i) EXPECT_DOUBLE_EQ(reported[i], 100.0 + i);
}

TEST(SquareWave, ResetFadesTheToneOutWithoutAClick) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  queue.TryPush({Kind::Tone, 440.0, 1.0});
  queue.TryPush({Kind::Tone, 440.0, 1.0});
  const auto before = RenderFrames(synth, 1000);
  synth.Reset();
  queue.Clear();
  const auto after = RenderFrames(synth, 1000);
  const long fade = std::lround(SquareWaveSynth::kRampSeconds * kRate);
  for (std::size_t i = static_cast<std::size_t>(fade); i < after.size(); ++i) {
    ASSERT_EQ(after[i], 0) << "frame " << i;
  }
  // The level stays under a straight fade from full to nothing over the ramp time, and
  // in its first quarter still sounds near full: neither cut off nor left ringing.
  int early = 0;
  for (long i = 0; i < fade; ++i) {
    // Halfway through the ramp the limit is half the amplitude; the extra 1 below allows for
    // rounding to whole samples.
    const double envelope = SquareWaveSynth::kAmplitude * static_cast<double>(fade - i) / fade;
    EXPECT_LE(std::abs(after[i]), envelope + 1) << "frame " << i;
    if (i < fade / 4) early = std::max(early, std::abs(static_cast<int>(after[i])));
  }
  EXPECT_GT(early, SquareWaveSynth::kAmplitude / 2);
  // The tone must have been loud just before Reset, or a quiet start to the fade would prove
  // nothing.
  EXPECT_GT(std::abs(static_cast<int>(before.back())), SquareWaveSynth::kAmplitude / 2);
}

TEST(SquareWave, ResetEndsARestAndTheNextSoundFollows) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  queue.TryPush({Kind::Rest, 0.0, 1.0});
  queue.TryPush({Kind::Tone, 440.0, 1.0});
  RenderFrames(synth, 100);
  EXPECT_EQ(queue.Size(), 1u);
  synth.Reset();
  // A rest has no level to fade out, so a single frame after Reset is enough for the tone to be
  // taken.
  RenderFrames(synth, 1);
  EXPECT_TRUE(queue.Empty());
  synth.Reset();
  synth.Reset();  // twice, and on a fading tone, is harmless
  RenderFrames(synth, 1000);
}

TEST(SquareWave, ChannelsCarryTheSameSample) {
  SoundQueue queue;
  SquareWaveSynth synth(queue, kRate);
  queue.TryPush({Kind::Tone, 440.0, 0.1});
  std::vector<std::int16_t> stereo(2000);
  // The count is in frames, not samples: 1000 frames of two channels fill all 2000 values, with
  // the pair for one frame side by side.
  synth.Render(stereo.data(), 1000, 2);
  int sounding = 0;
  for (std::size_t i = 0; i < stereo.size(); i += 2) {
    ASSERT_EQ(stereo[i], stereo[i + 1]);
    sounding += stereo[i] != 0;
  }
  EXPECT_GT(sounding, 900);
}

TEST(SquareWave, RefusesARateOfNothing) {
  SoundQueue queue;
  EXPECT_THROW(SquareWaveSynth(queue, 0), std::invalid_argument);
  EXPECT_THROW(SquareWaveSynth(queue, -44100), std::invalid_argument);
  SquareWaveSynth synth(queue, kRate);
  synth.Render(nullptr, 100);  // nothing to write into: nothing happens
  queue.TryPush({Kind::Tone, 440.0, 0.1});
  std::int16_t sample = 0;
  // Asking for no frames must not start a sound, so the tone stays queued.
  synth.Render(&sample, 0);
  EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
}  // namespace keth
