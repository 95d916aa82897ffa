// The headless host: no window and no audio device. Keys come from a key script, time
// is a virtual clock that moves 3 ms per waiting step, and sounds are logged as they
// would start playing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/key_feeder.h"
#include "host/program_host.h"
#include "host/sound_clock.h"
#include "host/sound_log.h"

namespace keth {

class HeadlessHost : public ProgramHost, private ScriptSink {
 public:
  // Every Idle and Pause step moves the virtual clock on by this much.
  static constexpr std::int64_t kStepMicroseconds = kPacingStepMicroseconds;

  // `log` may be closed (no KETH_SOUNDLOG).
  HeadlessHost(std::vector<ScriptItem> script, LocalTime start, std::unique_ptr<SoundLog> log);

  void Attach(Machine& machine) override;
  // Throws KeyScriptEnded when the script is used up and the program waits for a person.
  void Idle(Machine& machine) override;
  void Pause(Machine& machine) override;
  void KeyTaken(Machine& machine) override;
  void StopSound(Machine& machine) override;
  LocalTime Now() const override;

  // The virtual time since the run began.
  double ElapsedSeconds() const { return elapsedMicroseconds_ / 1e6; }

 private:
  void Step(Machine& machine);
  void PushKey(const std::string& key) override;
  void TakeShot(const std::string& path) override;
  double ClockSeconds() const override { return ElapsedSeconds(); }

  KeyFeeder feeder_;
  LocalTime start_;
  std::unique_ptr<SoundLog> log_;
  SoundClock sound_;
  std::int64_t elapsedMicroseconds_ = 0;
  Machine* machine_ = nullptr;
};

}  // namespace keth
