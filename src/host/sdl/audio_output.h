// The speaker of the window host: an SDL audio device whose callback plays the machine's
// sound queue as a square wave. Without a device the queue is played silently against
// the real clock, so tunes still take their time and the sound log is still written.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/sdl/square_wave.h"
#include "host/sound_clock.h"
#include "host/sound_log.h"
#include "presentation/sound_queue.h"

namespace keth {

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput() { Close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts playing `queue` on the audio device (when `useDevice`); false with a message
  // when there is no device, and the queue is then played silently.
  bool Open(SoundQueue& queue, bool useDevice, std::string* error);

  // Main thread: writes the sounds that have started since the last call to `log`
  // (and, when silent, plays the queue on by the time that has passed).
  void Update(SoundLog& log);

  // Silence now: the queue is dropped and the sound playing is cut off.
  void Stop(SoundLog& log);

  void Close();

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  SoundQueue* queue_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  int channels_ = 1;
  std::unique_ptr<SquareWaveSynth> synth_;
  SoundClock silent_;
  std::chrono::steady_clock::time_point lastUpdate_{};
};

}  // namespace keth
