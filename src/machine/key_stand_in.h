// Someone other than the person at the keyboard who may type into the program: the
// computer playing one side types its moves into the same move entry a person uses.
#pragma once

#include <deque>
#include <string>

#include "machine/wait_hint.h"

namespace keth {

struct StandInAnswer {
  enum class Kind {
    Keyboard,  // the keyboard answers this read as usual: a person is waited for
    Key,       // the stand-in typed `key`
    Busy,      // the stand-in is at work (thinking, or pausing between keys): no key now
  };
  Kind kind = Kind::Keyboard;
  std::string key;
};

class KeyStandIn {
 public:
  virtual ~KeyStandIn() = default;
  // Called by every ReadKey with the note of what the program waits for. `typed` holds
  // the keys the person has typed and the program has not taken; the stand-in may take
  // (or drop) some of them. The answer says who answers this read.
  virtual StandInAnswer Answer(const WaitHint& hint, std::deque<std::string>& typed) = 0;
};

}  // namespace keth
