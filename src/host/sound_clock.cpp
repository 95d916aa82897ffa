// Time-driven playing of the sound queue.
#include "host/sound_clock.h"

#include <algorithm>
#include <cmath>

namespace keth {

void SoundClock::Advance(SoundQueue& queue, double seconds, const Started& started) {
  // A sound starts as soon as the speaker is free, also at the very start of a step.
  while (true) {
    if (left_ <= 0.0) {
      Sound next;
      if (!queue.TryPop(next)) {
        left_ = 0.0;
        return;
      }
      if (started) started(next);
      left_ = std::isfinite(next.seconds) ? std::max(next.seconds, 0.0) : 0.0;
    }
    if (seconds <= 0.0) return;
    const double step = std::min(seconds, left_);
    left_ -= step;
    seconds -= step;
  }
}

}  // namespace keth
