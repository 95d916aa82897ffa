// What main needs from a host beyond the machine's Host interface: being attached to the
// machine before the run and finished after it, and the ways a host stops a run.
#pragma once

#include <stdexcept>
#include <string>

#include "presentation/host.h"

namespace keth {

class ProgramHost : public Host {
 public:
  // The machine exists and the program is about to start.
  virtual void Attach(Machine& /*machine*/) {}
  // The run has ended, whichever way; the machine still exists. Stops audio, closes
  // the window.
  virtual void Finish(Machine& /*machine*/) {}
};

// The host cannot start (no display, a bad variable, an unreadable key script).
class HostStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Headless: the key script is used up and the program waits for a key.
struct KeyScriptEnded {};

}  // namespace keth
