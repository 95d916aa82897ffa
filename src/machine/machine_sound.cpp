// The speaker side of the machine: music strings into the sound queue, in the background
// or waited for in the foreground, the bell beep, and waiting while the queue is full.
#include <algorithm>
#include <cmath>

#include "machine/machine.h"
#include "machine/music_string.h"

namespace keth {

namespace {

// The bell: a short, fairly high tone.
constexpr double kBeepHz = 800.0;
constexpr double kBeepSeconds = 0.25;

// Seconds of the host's local time, for measuring a wait.
double ClockSeconds(const LocalTime& t) {
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
}

// Waits until the queue has been played out: the queue empties when its last sound
// starts, and that sound then still runs for up to its own length. A host whose clock
// does not move would keep this waiting forever, so the number of pauses is bounded too.
void WaitUntilPlayed(Host& host, Machine& machine, const Sound& last) {
  while (!machine.soundQueue().Empty()) host.Pause(machine);
  const double start = ClockSeconds(host.Now());
  const double length = std::isfinite(last.seconds) ? std::max(last.seconds, 0.0) : 0.0;
  const long maxPauses = static_cast<long>(length * 2000.0) + 100;
  for (long i = 0; i < maxPauses; ++i) {
    double passed = ClockSeconds(host.Now()) - start;
    if (passed < 0) passed += 86400.0;  // midnight
    if (passed >= length) return;
    host.Pause(machine);
  }
}

}  // namespace

void Machine::EnqueueSound(const Sound& sound) {
  while (!sound_.TryPush(sound)) host_.Pause(*this);
  host_.SoundQueued(*this);
}

void Machine::Beep() {
  EnqueueSound(Sound{Sound::Kind::Beep, kBeepHz, kBeepSeconds});
}

// The whole string is read before anything is queued, so a faulty string plays nothing
// and leaves the music state as it was. Sounds written in foreground mode are waited
// for before the next background sound is queued and before the call returns.
void Machine::PlayTune(const std::string& music) {
  const Tune tune = ParseMusicString(music, music_);
  music_ = tune.state;
  const std::size_t count = tune.sounds.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TuneSound& current = tune.sounds[i];
    EnqueueSound(current.sound);
    const bool foregroundEnds =
        !current.background && (i + 1 == count || tune.sounds[i + 1].background);
    if (foregroundEnds) WaitUntilPlayed(host_, *this, current.sound);
  }
}

}  // namespace keth
