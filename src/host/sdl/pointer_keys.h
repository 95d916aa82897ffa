// Clicks, drags and turns of the wheel turned into the keys the program understands
// where it waits: the cursor keys and Space of move entry, Enter at the question after
// TO, any key at a message, the cursor keys and Enter of a list. A click never stands for
// Esc and never answers a question that only a typed key answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/sdl/window_geometry.h"
#include "machine/wait_hint.h"

namespace keth {

enum class PointerShape { Arrow, Hand };

// The keys are typed one at a time, each when the program has found the key buffer
// empty, and each is chosen by what the program waits for then: a gesture of several
// keys (the cursor keys to a square, then Space) follows the program's own state instead
// of running ahead of it.
class PointerKeys {
 public:
  // The main button went down / came up at a page point (PagePoint{} off the picture),
  // while the program waited with the note of serial number `serial`. A press and a
  // release make one gesture; `clicks` is 2 for the second click of a double click.
  void Press(PagePoint at);
  void Release(PagePoint at, int clicks, std::uint64_t serial);
  // The wheel turned by `notches` (positive: away from the user, up the list) while the
  // program waited with `hint`. Only lists take the wheel.
  void Wheel(int notches, const WaitHint& hint);
  // The keyboard was used: whatever the pointer had begun is dropped.
  void Drop();

  // The program has found no key while it waits with `hint` (its serial `serial`). The
  // next key to type for a gesture, or "" when there is none now. A gesture made while
  // another note was current is dropped, as keys typed before a prompt appeared are.
  std::string NextKey(const WaitHint& hint, std::uint64_t serial);

  // Keys of a gesture are still to come.
  bool Busy() const { return !plan_.empty() || wheel_ != 0 || release_.has_value(); }

  // Where a click would act, the hand; elsewhere the arrow.
  static PointerShape ShapeAt(const WaitHint& hint, PagePoint at);

  // A gesture of more keys than this is given up (the program did not follow it).
  static constexpr int kMostKeys = 64;
  // Waits without a note that a gesture waits through (a prompt's flush of old keys).
  static constexpr int kMostPlainWaits = 10;

 private:
  struct Step {
    enum class Kind { Type, Select, SelectIfOwn, Land, Highlight };
    Kind kind = Kind::Type;
    WaitHint::Wait wait = WaitHint::Wait::Other;  // where the step acts
    std::string key;                              // Type
    PagePoint at;  // Select, SelectIfOwn, Land: the square there; Highlight: the row (y)
    PagePoint to;  // SelectIfOwn: where a drag from there ended

    static Step Type(WaitHint::Wait wait, std::string key) {
      Step step;
      step.wait = wait;
      step.key = std::move(key);
      return step;
    }
    static Step OnBoard(Kind kind, PagePoint at, PagePoint to = {}) {
      Step step;
      step.kind = kind;
      step.wait = WaitHint::Wait::MoveEntry;
      step.at = at;
      step.to = to;
      return step;
    }
    static Step Highlight(int row) {
      Step step;
      step.kind = Kind::Highlight;
      step.wait = WaitHint::Wait::List;
      step.at = {0, row};
      return step;
    }
  };
  struct Gesture {
    PagePoint pressed, released;
    int clicks = 1;
    std::uint64_t serial = 0;
  };

  std::vector<Step> Plan(const Gesture& gesture, const WaitHint& hint) const;
  std::vector<Step> BoardPlan(const Gesture& gesture, const WaitHint& hint) const;
  std::vector<Step> ListPlan(const Gesture& gesture, const WaitHint& hint) const;
  // The key a step types now ("" for none); `done` when the step is over.
  std::string Act(Step& step, const WaitHint& hint, bool& done, bool& failed) const;
  bool ChooseIfOwn(const WaitHint& hint);
  std::string WheelKey(const WaitHint& hint);

  PagePoint pressed_;
  std::optional<Gesture> release_;
  std::vector<Step> plan_;
  int keysTyped_ = 0;
  int plainWaits_ = 0;
  int wheel_ = 0;
};

}  // namespace keth
