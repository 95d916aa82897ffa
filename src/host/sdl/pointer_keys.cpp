// Gestures of the pointer planned as steps (choose a square as FROM, land on a square,
// highlight a row, type a key) and carried out one key at a time against what the
// program waits for when it next finds the key buffer empty.
#include "host/sdl/pointer_keys.h"

#include "machine/key_codes.h"
#include "machine/machine.h"

namespace keth {

namespace {

using Wait = WaitHint::Wait;

const std::string kUp("\0H", 2), kDown("\0P", 2), kLeft("\0K", 2), kRight("\0M", 2);
const std::string kPageUp("\0I", 2), kPageDown("\0Q", 2);
const std::string kSpace = " ", kEnterText(kEnterKey);
constexpr int kRowsPerPage = 10;

struct Square {
  int row = 0, col = 0;
  bool Valid() const { return row >= 1 && row <= 8 && col >= 1 && col <= 8; }
  bool operator==(const Square&) const = default;
};

Square SquareAt(const BoardHint& b, PagePoint at) {
  if (!at.OnPage() || b.squareWidth <= 0 || b.squareHeight <= 0) return {};
  const int dx = at.x - b.squareLeft, dy = at.y - b.squareTop;
  if (dx < 0 || dy < 0) return {};
  const Square square{dy / b.squareHeight + 1, dx / b.squareWidth + 1};
  return square.Valid() ? square : Square{};
}

PagePoint CentreOf(const BoardHint& b, Square s) {
  return {b.squareLeft + (s.col - 1) * b.squareWidth + b.squareWidth / 2,
          b.squareTop + (s.row - 1) * b.squareHeight + b.squareHeight / 2};
}

bool Own(const BoardHint& b, Square s) {
  return s.Valid() && (b.ownPieces & BoardHint::Bit(s.row, s.col)) != 0;
}
bool Open(const BoardHint& b, Square s) {
  return s.Valid() && (b.openSquares & BoardHint::Bit(s.row, s.col)) != 0;
}

bool InBox(const HintBox& box, PagePoint at) {
  return at.OnPage() && at.x >= box.left && at.x <= box.right && at.y >= box.top &&
         at.y <= box.bottom;
}

// The row of the list page under the point (1..10), or 0 where no entry is.
int ListRowAt(const ListHint& list, PagePoint at) {
  if (!at.OnPage()) return 0;
  const int textRow = at.y / kCellHeight + 1, textColumn = at.x / kCellWidth + 1;
  const int row = textRow - list.firstTextRow + 1;
  const bool across = textColumn >= list.firstTextColumn && textColumn <= list.lastTextColumn;
  return across && row >= 1 && row <= list.filledRows ? row : 0;
}

// One cursor key from `from` towards `to`, rows first.
std::string ArrowToward(Square from, Square to) {
  if (from.row != to.row) return from.row > to.row ? kUp : kDown;
  return from.col > to.col ? kLeft : kRight;
}

}  // namespace

void PointerKeys::Press(PagePoint at) {
  pressed_ = at;
}

void PointerKeys::Release(PagePoint at, int clicks, std::uint64_t serial) {
  release_ = Gesture{pressed_, at, clicks, serial};
  pressed_ = {};
}

void PointerKeys::Wheel(int notches, const WaitHint& hint) {
  if (hint.wait == Wait::List) wheel_ += notches;
}

void PointerKeys::Drop() {
  pressed_ = {};
  release_.reset();
  plan_.clear();
  wheel_ = 0;
}

std::string PointerKeys::NextKey(const WaitHint& hint, std::uint64_t serial) {
  if (release_ && plan_.empty()) {
    const Gesture gesture = *release_;
    release_.reset();
    if (gesture.serial == serial) {
      plan_ = Plan(gesture, hint);
      keysTyped_ = plainWaits_ = 0;
    }
  }
  if (plan_.empty()) return wheel_ != 0 ? WheelKey(hint) : std::string();
  if (hint.wait == Wait::Other) {
    if (++plainWaits_ > kMostPlainWaits) plan_.clear();
    return "";
  }
  plainWaits_ = 0;
  while (!plan_.empty()) {
    if (plan_.front().kind == Step::Kind::SelectIfOwn && !ChooseIfOwn(hint)) break;
    Step& step = plan_.front();
    bool done = false, failed = step.wait != hint.wait || keysTyped_ >= kMostKeys;
    const std::string key = failed ? "" : Act(step, hint, done, failed);
    if (failed) {
      plan_.clear();
      return "";
    }
    if (done) plan_.erase(plan_.begin());
    if (!key.empty()) {
      ++keysTyped_;
      return key;
    }
  }
  return "";
}

std::vector<PointerKeys::Step> PointerKeys::Plan(const Gesture& gesture,
                                                 const WaitHint& hint) const {
  if (!gesture.released.OnPage()) return {};  // on the bars
  switch (hint.wait) {
    case Wait::Message:
      return {Step::Type(Wait::Message, std::string(1, hint.goKey))};
    case Wait::TurnQuestion:
      // The board is known only in the move entry that follows.
      return {Step::Type(Wait::TurnQuestion, kSpace),
              Step::OnBoard(Step::Kind::SelectIfOwn,
                            gesture.pressed.OnPage() ? gesture.pressed : gesture.released,
                            gesture.released)};
    case Wait::MoveEntry:
    case Wait::MoveConfirm:
      return BoardPlan(gesture, hint);
    case Wait::List:
      return ListPlan(gesture, hint);
    case Wait::Other:
      break;
  }
  return {};
}

// What the gesture picks up (a piece of the mover's) and where it puts it down (an open
// square), planned from the state of move entry: choosing FROM, choosing TO, or the
// question after TO. Taking FROM back is Space at TO, which asks the question, and a key
// other than Enter as its answer: move entry is then at choosing FROM again.
std::vector<PointerKeys::Step> PointerKeys::BoardPlan(const Gesture& gesture,
                                                      const WaitHint& hint) const {
  const BoardHint& b = hint.board;
  const bool question = hint.wait == Wait::MoveConfirm;
  if (question && InBox(hint.box, gesture.released)) {
    return {Step::Type(Wait::MoveConfirm, kEnterText)};
  }
  const Square pressed = SquareAt(b, gesture.pressed), released = SquareAt(b, gesture.released);
  const bool drag = Own(b, pressed) && released.Valid() && released != pressed;
  Square pick = drag ? pressed : Own(b, released) ? released : Square{};
  const Square land = drag || !pick.Valid() ? (Open(b, released) ? released : Square{}) : Square{};
  if (!pick.Valid() && !land.Valid()) return {};
  const Square from{b.fromRow, b.fromCol};
  const Step answer = Step::Type(Wait::MoveConfirm, kSpace);
  std::vector<Step> steps;
  if (!question && b.phase == 1) {
    if (!pick.Valid()) return {};  // nothing picked up
  } else if (!question) {
    // Choosing TO: FROM stays when it is picked up again by a drag or not at all.
    if (pick == from && land.Valid()) pick = {};
    if (pick.Valid()) steps = {Step::Type(Wait::MoveEntry, kSpace), answer};
    if (pick == from) pick = {};
  } else {
    steps = {answer};
    if (pick == from && !land.Valid()) pick = {};
    if (!pick.Valid() && land.Valid()) pick = from;
  }
  if (pick.Valid()) steps.push_back(Step::OnBoard(Step::Kind::Select, CentreOf(b, pick)));
  if (land.Valid()) steps.push_back(Step::OnBoard(Step::Kind::Land, CentreOf(b, land)));
  return steps;
}

// The click that answered the turn's question chooses FROM when it was on one of the
// mover's pieces (and a drag from there lands too); false when it was not.
bool PointerKeys::ChooseIfOwn(const WaitHint& hint) {
  Step& step = plan_.front();
  const BoardHint& b = hint.board;
  const Square square = SquareAt(b, step.at), to = SquareAt(b, step.to);
  if (hint.wait != Wait::MoveEntry || b.phase != 1 || !Own(b, square)) {
    plan_.clear();
    return false;
  }
  step.kind = Step::Kind::Select;
  if (to.Valid() && to != square && Open(b, to)) {
    plan_.push_back(Step::OnBoard(Step::Kind::Land, CentreOf(b, to)));
  }
  return true;
}

std::vector<PointerKeys::Step> PointerKeys::ListPlan(const Gesture& gesture,
                                                     const WaitHint& hint) const {
  const int row = ListRowAt(hint.list, gesture.released);
  if (row == 0) return {};
  std::vector<Step> steps{Step::Highlight(row)};
  if (gesture.clicks >= 2) steps.push_back(Step::Type(Wait::List, kEnterText));
  return steps;
}

std::string PointerKeys::Act(Step& step, const WaitHint& hint, bool& done, bool& failed) const {
  const BoardHint& b = hint.board;
  const Square cursor{b.cursorRow, b.cursorCol};
  switch (step.kind) {
    case Step::Kind::Type:
      done = true;
      return step.key;
    case Step::Kind::SelectIfOwn:
      break;  // resolved by ChooseIfOwn
    case Step::Kind::Select: {
      const Square target = SquareAt(b, step.at), from{b.fromRow, b.fromCol};
      failed = b.phase != 1 || !target.Valid();
      if (failed) return "";
      // FROM away from the cursor (Enter before both squares were fixed puts the cursor
      // back alone) moves by the same steps: pushed off the board, move entry puts FROM,
      // TO and the cursor together again.
      if (from != cursor) {
        if (from.row != cursor.row) return from.row < cursor.row ? kUp : kDown;
        return from.col < cursor.col ? kLeft : kRight;
      }
      if (cursor != target) return ArrowToward(cursor, target);
      done = true;
      return kSpace;
    }
    case Step::Kind::Land: {
      const Square target = SquareAt(b, step.at), to{b.toRow, b.toCol};
      failed = b.phase != 2 || !target.Valid() || to != cursor;
      if (failed) return "";
      if (cursor != target) return ArrowToward(cursor, target);
      done = true;
      return kSpace;
    }
    case Step::Kind::Highlight: {
      const ListHint& list = hint.list;
      const int row = step.at.y;
      failed = row < 1 || row > list.filledRows;
      if (failed) return "";
      if (list.highlighted == row) {
        done = true;
        return "";
      }
      return list.highlighted < row ? kDown : kUp;
    }
  }
  failed = true;
  return "";
}

// One notch a key: the highlight moves by a row, and past the page's first or last row
// the page turns (up onto the last row of the page before).
std::string PointerKeys::WheelKey(const WaitHint& hint) {
  if (hint.wait != Wait::List) {
    wheel_ = 0;
    return "";
  }
  const ListHint& list = hint.list;
  if (wheel_ < 0) {
    ++wheel_;
    if (list.highlighted < list.filledRows) return kDown;
    if (list.laterPage) return kPageDown;
  } else {
    --wheel_;
    if (list.highlighted > 1) return kUp;
    if (list.earlierPage) {
      plan_ = {Step::Highlight(kRowsPerPage)};
      keysTyped_ = plainWaits_ = 0;
      return kPageUp;
    }
  }
  wheel_ = 0;
  return "";
}

PointerShape PointerKeys::ShapeAt(const WaitHint& hint, PagePoint at) {
  if (!at.OnPage()) return PointerShape::Arrow;
  const BoardHint& b = hint.board;
  switch (hint.wait) {
    case Wait::Message:
    case Wait::TurnQuestion:
      return PointerShape::Hand;
    case Wait::MoveConfirm:
      if (InBox(hint.box, at)) return PointerShape::Hand;
      [[fallthrough]];
    case Wait::MoveEntry: {
      const Square square = SquareAt(b, at);
      const bool landing = hint.wait == Wait::MoveConfirm || b.phase == 2;
      return Own(b, square) || (landing && Open(b, square)) ? PointerShape::Hand
                                                            : PointerShape::Arrow;
    }
    case Wait::List:
      return ListRowAt(hint.list, at) > 0 ? PointerShape::Hand : PointerShape::Arrow;
    case Wait::Other:
      break;
  }
  return PointerShape::Arrow;
}

}  // namespace keth
