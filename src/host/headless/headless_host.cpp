// The headless host's waiting steps, virtual clock, scripted keys and pictures.
#include "host/headless/headless_host.h"

#include <utility>

#include "host/clock_time.h"
#include "host/screenshot.h"
#include "machine/machine.h"

namespace keth {

HeadlessHost::HeadlessHost(std::vector<ScriptItem> script, LocalTime start,
                           std::unique_ptr<SoundLog> log)
    : feeder_(std::move(script)), start_(start), log_(std::move(log)) {
  if (!log_) log_ = std::make_unique<SoundLog>();
}

void HeadlessHost::Attach(Machine& machine) {
  machine_ = &machine;
  feeder_.Begin(*this);
}

void HeadlessHost::Step(Machine& machine) {
  machine_ = &machine;
  elapsedMicroseconds_ += kStepMicroseconds;
  sound_.Advance(machine.soundQueue(), kStepMicroseconds / 1e6,
                 [this](const Sound& sound) { log_->Write(sound); });
}

void HeadlessHost::Idle(Machine& machine) {
  Step(machine);
  // While a stand-in types, no person is waited for: the script waits too.
  if (machine.StandInBusy()) return;
  if (feeder_.Idle(*this)) throw KeyScriptEnded{};
}

void HeadlessHost::Pause(Machine& machine) {
  Step(machine);
}

void HeadlessHost::KeyTaken(Machine& machine) {
  machine_ = &machine;
  feeder_.KeyTaken(*this);
}

void HeadlessHost::StopSound(Machine& machine) {
  machine.soundQueue().Clear();
  sound_.Stop();
}

LocalTime HeadlessHost::Now() const {
  return AddSeconds(start_, ElapsedSeconds());
}

void HeadlessHost::PushKey(const std::string& key) {
  if (machine_ != nullptr) machine_->PushKey(key);
}

void HeadlessHost::TakeShot(const std::string& path) {
  TakeScriptShot(path, machine_);
}

}  // namespace keth
