// Types a key script into the program the way a person would: a key only while the
// program waits, directives only once it is idle, <ahead> keys while it is busy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/key_script.h"

namespace keth {

// What the feeder acts on: the key buffer, pictures and the host's clock.
class ScriptSink {
 public:
  virtual ~ScriptSink() = default;
  virtual void PushKey(const std::string& key) = 0;
  virtual void TakeShot(const std::string& path) = 0;
  virtual double ClockSeconds() const = 0;  // a steady clock for <wait MS>
};

class KeyFeeder {
 public:
  explicit KeyFeeder(std::vector<ScriptItem> items = {});

  // Before the program runs: <ahead> keys at the very start are typed at once.
  void Begin(ScriptSink& sink);

  // ReadKey found no key and returns "". Types the next key or carries out directives
  // as the pacing allows. True when the script is used up and the program waits.
  bool Idle(ScriptSink& sink);

  // ReadKey took a key: keys marked <ahead> that come next go into the buffer now.
  void KeyTaken(ScriptSink& sink);

  bool UsedUp() const { return next_ >= items_.size(); }

 private:
  // Pushes the key after an <ahead> mark at next_, if any; true when it did.
  bool PushAheadKey(ScriptSink& sink);

  std::vector<ScriptItem> items_;
  std::size_t next_ = 0;
  long idlesSinceKey_ = 0;  // "" results since a key was last taken
  bool waiting_ = false;    // a <wait MS> runs
  double waitUntil_ = 0.0;
};

}  // namespace keth
