// The speaker's voice for the window host: plays the machine's sound queue as a
// band-limited square wave with short ramps at the ends of every tone, so notes do not click.
#pragma once

#include <cstdint>

#include "machine/sound_queue.h"

namespace keth {

// Reads the machine's sound queue one sound at a time: the next sound is taken out of the
// queue only when the one before has run its whole length, so the queue keeps its meaning
// (sounds still waiting). Tones and beeps are square waves whose phase runs on from one
// tone to the next; rests are silence. Lengths are kept exact over a whole tune (the
// fractions of a sample carry over), and each tone fades in and out over 2 ms.
//
// Threads:
//   Render      the audio thread only (the SDL audio callback).
//   PopStarted  the main thread only (for the sound log). Lock-free; never blocks Render.
//   Reset       only while the audio thread is stopped or locked (SDL_LockAudioDevice),
//               together with SoundQueue::Clear, as EndProgram's StopSound needs.
class SquareWaveSynth {
 public:
  static constexpr double kRampSeconds = 0.002;
  static constexpr int kAmplitude = 8192;          // a quarter of full scale
  static constexpr double kBeepHz = 800.0;         // a beep that carries no pitch of its own
  static constexpr double kLongestSound = 3600.0;  // longer sounds are cut to this

  // `sampleRate` in frames per second, above 0 (std::invalid_argument otherwise).
  SquareWaveSynth(SoundQueue& queue, int sampleRate);

  // Fills `frames` frames of signed 16-bit samples; each frame is `channels` equal
  // samples (1 = mono, 2 = interleaved stereo). Silence when nothing is queued.
  void Render(std::int16_t* out, int frames, int channels = 1);

  // The next sound that has begun playing since the last call, oldest first; false when
  // there is none. Up to SoundQueue::kCapacity reports wait; more are dropped.
  bool PopStarted(Sound& sound);

  // Ends the sound being played: a tone fades out within the ramp time, a rest stops.
  void Reset();

  // Nothing is playing: what Render gives now is silence. Read by the main thread only
  // while the audio thread is stopped or locked.
  bool Silent() const { return !playing_; }

  int sampleRate() const { return rate_; }

 private:
  bool StartNext();
  double Sample();

  SoundQueue& queue_;
  SoundQueue started_;  // reports from the audio thread to the main thread
  int rate_;
  long long ramp_;  // samples of a full fade

  bool playing_ = false;
  Sound current_;
  long long position_ = 0;  // frames rendered so far
  long long soundStart_ = 0;
  long long soundEnd_ = 0;  // first frame after the current sound
  long long toneRamp_ = 1;  // fade length of the current tone
  double endTime_ = 0.0;    // exact end of the current sound, in frames
  double phase_ = 0.0;      // 0 <= phase < 1; 0 is the rising edge
};

}  // namespace keth
