// The host of the programs that only read and write the drive (the station tools, the
// benchmarks): it never shows, waits for keys or plays sounds, and reads the real clock.
#pragma once

#include "machine/host.h"
#include "machine/machine.h"
#include "machine/real_clock.h"

namespace keth {

class QuietHost : public Host {
 public:
  void Idle(Machine&) override {}
  void Pause(Machine&) override {}
  void StopSound(Machine& machine) override { machine.soundQueue().Clear(); }
  LocalTime Now() const override { return RealLocalTime(); }
};

}  // namespace keth
