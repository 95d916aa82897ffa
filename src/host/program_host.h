// What main needs from a host beyond the machine's Host interface: being attached to the
// machine before the run and finished after it, and the ways a host stops a run.
#pragma once

#include <stdexcept>
#include <string>

#include "machine/host.h"

namespace keth {

// One waiting step of an empty ReadKey: the window host sleeps to the next step of a grid
// of this pitch, the headless host advances its virtual clock by it. 3 ms makes a 200-pass
// cursor blink last 0.6 s and keeps a blinking wait below 2 % of a core.
inline constexpr int kPacingStepMicroseconds = 3000;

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
