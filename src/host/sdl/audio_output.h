// The speaker of the window host: an SDL audio device whose callback plays the machine's
// sound queue as a square wave, resting while nothing is queued. Without a device the
// queue is played silently against the real clock, so tunes still take their time and
// the sound log is still written.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/sdl/square_wave.h"
#include "host/sound_clock.h"
#include "host/sound_log.h"
#include "machine/sound_queue.h"

namespace keth {

class AudioOutput {
 public:
  using Clock = std::chrono::steady_clock;

  // Silence this long lets the audio thread rest.
  static constexpr auto kSilenceBeforeRest = std::chrono::milliseconds(250);

  AudioOutput() = default;
  ~AudioOutput() { Close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts playing `queue` on the audio device (when `useDevice`); false with a message
  // when there is no device, and the queue is then played silently.
  bool Open(SoundQueue& queue, bool useDevice, std::string* error);

  // Main thread: writes the sounds that have started since the last call to `log`
  // (and, when silent, plays the queue on by the time that has passed). Once the device
  // has played nothing for kSilenceBeforeRest, its thread is held still until the next
  // sound, so that it no longer wakes the processor for every buffer of silence.
  void Update(SoundLog& log, Clock::time_point now = Clock::now());

  // A sound was queued: a resting device plays again at once; the silent player starts
  // it now, not at the time of its last update.
  void SoundQueued(SoundLog& log);

  // Silence now: the queue is dropped and the sound playing is cut off.
  void Stop(SoundLog& log);

  // Nothing is queued or playing: the host may wait long without updating the speaker.
  bool Resting() const;

  void Close();

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  void Rest();
  void Resume();

  SoundQueue* queue_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  int channels_ = 1;
  std::unique_ptr<SquareWaveSynth> synth_;
  bool resting_ = false;  // the main thread holds the device's lock
  Clock::time_point lastSound_{};
  SoundClock silent_;
  Clock::time_point lastUpdate_{};
};

}  // namespace keth
