// The interface through which the machine meets the world: a window with sound and
// keys, or the headless host that reads a key script and advances a virtual clock.
#pragma once

namespace keth {

class Machine;

// Local date and time of day as the host's clock gives it.
struct LocalTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  double fraction = 0.0;  // part of the current second, 0 <= fraction < 1
};

class Host {
 public:
  virtual ~Host() = default;

  // ReadKey is about to look into the key buffer. Keys that have reached the host but not
  // the buffer (typed while the program was busy and nothing took input) go into it now,
  // without waiting, so that they count as waiting: a prompt's flush of earlier keys then
  // throws them away instead of leaving one to answer the question.
  virtual void DeliverArrivedKeys(Machine& /*machine*/) {}

  // ReadKey found no key waiting and is about to return "". The host presents page 0
  // if it changed, takes input into the key buffer and waits one pacing step (2 ms on
  // a fixed grid in the window; the virtual clock advances by the same step headless).
  virtual void Idle(Machine& machine) = 0;

  // The program needs time to pass without polling the keyboard (the sound queue is
  // full, a foreground tune plays). Keys typed meanwhile still reach the key buffer.
  virtual void Pause(Machine& machine) = 0;

  // ReadKey has just taken a key out of the buffer.
  virtual void KeyTaken(Machine& /*machine*/) {}

  // A sound has just been queued (PlayTune, Beep): a speaker that rests while nothing is
  // queued starts again now rather than at the next wait.
  virtual void SoundQueued(Machine& /*machine*/) {}

  // EndProgram: silence the speaker and drop every queued sound, unplayed and unlogged.
  virtual void StopSound(Machine& machine) = 0;

  // The host's local time: the real clock in the window, the virtual clock headless.
  virtual LocalTime Now() const = 0;

  // True when time passes for real (the window): long work such as the computer's search
  // may then run beside the program and be bounded by the clock. False for a virtual
  // clock, where such work runs at once within fixed limits, so that every run of the
  // same keys does the same.
  virtual bool KeepsRealTime() const { return false; }
};

}  // namespace keth
