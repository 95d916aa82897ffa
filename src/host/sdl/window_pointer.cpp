// The window host's pointer: mouse and touch events mapped to page pixels through the
// picture's place and handed to PointerKeys, its keys typed as the program waits, and the
// pointer's shape (a hand where a click acts, hidden while the player types).
#include "host/sdl/window_host.h"

namespace keth {

void WindowHost::HandlePointerEvent(Machine& machine, const SDL_Event& event) {
  // While the script types, the pointer waits its turn as the keyboard does.
  if (!feeder_.UsedUp()) return;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      pointerAt_ = {event.motion.x, event.motion.y};
      ShowPointer(true);
      ShapePointer(machine.waitHint());
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      pointerAt_ = {event.button.x, event.button.y};
      pointer_.Press(PageAt(event.button.x, event.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      pointer_.Release(PageAt(event.button.x, event.button.y), event.button.clicks,
                       machine.waitHintSerial());
      break;
    case SDL_MOUSEWHEEL: {
      const int notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (PageAt(event.wheel.mouseX, event.wheel.mouseY).OnPage()) {
        pointer_.Wheel(notches, machine.waitHint());
      }
      break;
    }
    default:
      break;
  }
}

// Through the picture's place at the window's size now: a resize that has come before
// the click counts for it even when the picture has not been painted at that size yet.
PagePoint WindowHost::PageAt(int x, int y) const {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return PagePointAt(x, y, PictureRect(width, height));
}

// The next key of a click or a turn of the wheel, typed now: the program has found the
// key buffer empty. True when one was typed.
bool WindowHost::TypePointerKey(Machine& machine) {
  if (!feeder_.UsedUp()) return false;
  const std::string key = pointer_.NextKey(machine.waitHint(), machine.waitHintSerial());
  if (key.empty()) {
    if (machine.waitHintSerial() != shapedFor_) ShapePointer(machine.waitHint());
    shapedFor_ = machine.waitHintSerial();
    return false;
  }
  machine.PushKey(key);
  return true;
}

// A hand where a click would act now, the arrow elsewhere.
void WindowHost::ShapePointer(const WaitHint& hint) {
  const PointerShape shape = PointerKeys::ShapeAt(hint, PageAt(pointerAt_.x, pointerAt_.y));
  if (shape == shape_) return;
  SDL_Cursor* cursor = shape == PointerShape::Hand ? handCursor_ : arrowCursor_;
  if (cursor == nullptr) return;
  SDL_SetCursor(cursor);
  shape_ = shape;
}

// Hidden while the player types, back when the pointer moves.
void WindowHost::ShowPointer(bool shown) {
  if (shown == pointerShown_) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  pointerShown_ = shown;
}

void WindowHost::OpenPointer() {
  arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  if (arrowCursor_ != nullptr) SDL_SetCursor(arrowCursor_);
  shape_ = PointerShape::Arrow;
}

void WindowHost::ClosePointer() {
  for (SDL_Cursor** cursor : {&arrowCursor_, &handCursor_}) {
    if (*cursor != nullptr) SDL_FreeCursor(*cursor);
    *cursor = nullptr;
  }
}

}  // namespace keth
