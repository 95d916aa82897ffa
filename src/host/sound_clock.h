// Plays the sound queue against a clock instead of a speaker: each sound is taken from
// the queue when the previous one has run its length. Used headless and without audio.
#pragma once

#include <functional>

#include "machine/sound_queue.h"

namespace keth {

class SoundClock {
 public:
  using Started = std::function<void(const Sound&)>;

  // `seconds` of time have passed: sounds start in turn; `started` hears of each one.
  void Advance(SoundQueue& queue, double seconds, const Started& started);

  // Silence: the sound playing now is cut short (the queue is cleared by the caller).
  void Stop() { left_ = 0.0; }

  bool Playing() const { return left_ > 0.0; }

 private:
  double left_ = 0.0;  // what remains of the sound playing now
};

}  // namespace keth
