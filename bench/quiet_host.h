// A host that does nothing: the benchmarks never wait for keys or play sounds.
#pragma once

#include "machine/host.h"
#include "machine/machine.h"

namespace keth::bench {

class QuietHost : public Host {
 public:
  void Idle(Machine&) override {}
  void Pause(Machine&) override {}
  void StopSound(Machine&) override {}
  LocalTime Now() const override { return {}; }
};

}  // namespace keth::bench
