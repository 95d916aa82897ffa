// The keyboard buffer of the machine: the host pushes key texts as keys are typed (at the
// latest when ReadKey is called), and ReadKey takes them out in order without ever waiting.
// A stand-in, while it is at work, answers instead of the keyboard.
#include <utility>

#include "machine/machine.h"

namespace keth {

std::string Machine::ReadKey(const WaitHint& hint) {
  if (!(hint == hint_)) {
    hint_ = hint;
    ++hintSerial_;
  }
  host_.DeliverArrivedKeys(*this);
  standInBusy_ = false;
  if (standIn_ != nullptr) {
    StandInAnswer answer = standIn_->Answer(hint_, keys_);
    if (answer.kind == StandInAnswer::Kind::Key) {
      host_.KeyTaken(*this);
      return std::move(answer.key);
    }
    if (answer.kind == StandInAnswer::Kind::Busy) {
      standInBusy_ = true;
      host_.Idle(*this);
      standInBusy_ = false;
      return "";
    }
  }
  if (keys_.empty()) {
    // No key: the host presents the screen, gathers input and paces the caller's loop.
    // A key it pushes now is returned by the next call.
    host_.Idle(*this);
    return "";
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  host_.KeyTaken(*this);
  return key;
}

void Machine::PushKey(std::string key) {
  keys_.push_back(std::move(key));
}

}  // namespace keth
