// The window host's window: where it opens, and painting page 0 into it, whole or the
// area that changed.
#include <array>
#include <vector>

#include "host/sdl/window_host.h"
#include "host/sdl/x11_window.h"
#include "png/png_io.h"

namespace keth {

namespace {

std::array<std::uint32_t, 16> MappedPalette(const SDL_PixelFormat* format) {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    colours[i] =
        SDL_MapRGB(format, static_cast<Uint8>(kEgaPalette[i] >> 16),
                   static_cast<Uint8>(kEgaPalette[i] >> 8), static_cast<Uint8>(kEgaPalette[i]));
  }
  return colours;
}

// The painter blends 32-bit pixels byte by byte: each channel must be one byte.
bool PaintsDirectly(const SDL_PixelFormat* format) {
  return format->BytesPerPixel == 4 && SDL_PIXELTYPE(format->format) == SDL_PIXELTYPE_PACKED32 &&
         SDL_PIXELLAYOUT(format->format) == SDL_PACKEDLAYOUT_8888;
}

}  // namespace

// The window opens at the largest 4:3 size whose window, frame included, fits the usable
// area of the display. The frame is known only once the window is shown: it is opened
// as if without one, and made smaller when the window manager has put a frame around it.
void WindowHost::OpenWindow() {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const PixelRect area{usable.x, usable.y, usable.w, usable.h};
  const PixelRect place = OpeningPlace(area, {});
  window_ = SDL_CreateWindow("Keth", place.x, place.y, place.w, place.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return;
  watch_.Attach(window_);  // before the window shows: from then on it can be taken away
  SDL_SetWindowMinimumSize(window_, kMinimumWindow.w, kMinimumWindow.h);
  SetIcons();
  SDL_ShowWindow(window_);
  SDL_PumpEvents();  // the window manager's notice of the frame, if there is one
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
      0) {
    frame = {};
  }
  const PixelRect framed = OpeningPlace(area, frame);
  if (framed != place) {
    SDL_SetWindowSize(window_, framed.w, framed.h);
    SDL_SetWindowPosition(window_, framed.x, framed.y);
  }
}

// The game's icon, for the window list, the panel and the task switcher: on X11 at all
// its sizes, so that the window manager shows one drawn for the size it needs; elsewhere
// the largest, through SDL.
void WindowHost::SetIcons() {
  const std::span<const WindowIcon> icons = icons_;
  if (icons.empty()) return;
  const WindowIcon& largest = icons.back();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(largest.argb), largest.size, largest.size, 32, 4 * largest.size,
      SDL_PIXELFORMAT_ARGB8888);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }
  std::vector<IconImage> all;
  for (const WindowIcon& icon : icons) all.push_back({icon.size, icon.argb});
  SetX11Icons(window_, all);
}

void WindowHost::CloseWindow() {
  audio_.Close();
  if (watch_.TakenAway()) {
    // Taking a window down waits for the display's answer, which a lost connection never
    // gives: the window and SDL's video are left to the end of the process.
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlStarted_ = false;
    window_ = nullptr;
    return;
  }
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  ClosePointer();
  watch_.Detach();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  staging_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

// Paints what changed on page 0 since the last present (all of it, with the black bars,
// when the window needs it) and shows it.
void WindowHost::PresentChanges(Machine& machine) {
  const std::optional<PageArea> area = machine.TakeChangedArea();
  const bool full = forcePresent_;
  keyTaken_ = false;
  if (!full && !area) return;
  if (area) lastChange_ = Clock::now();
  // A failed paint is done whole next time.
  forcePresent_ = !Paint(machine.page(0), full ? kWholePage : *area, full);
}

// Paints the area into the window's surface, straight into 32-bit pixels with byte
// channels or through a staging surface of that kind, and shows the window pixels
// painted (all of them when `full`, which first makes the bars black).
bool WindowHost::Paint(const Page& page, PageArea area, bool full) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  SDL_Surface* target = surface;
  if (!PaintsDirectly(surface->format)) {
    if (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_ != nullptr) SDL_FreeSurface(staging_);
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (staging_ == nullptr) return false;
    }
    target = staging_;
  }
  if (full) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  const PixelTarget pixels{static_cast<std::uint32_t*>(target->pixels), target->pitch / 4,
                           target->w, target->h};
  const auto painted = painter_.Paint(page, MappedPalette(target->format), pixels,
                                      PictureRect(target->w, target->h), area);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_Rect shown{0, 0, target->w, target->h};
  if (!full) {
    if (!painted) return true;
    shown = SDL_Rect{painted->x, painted->y, painted->w, painted->h};
  }
  if (target != surface) SDL_BlitSurface(target, &shown, surface, &shown);
  const int result =
      full ? SDL_UpdateWindowSurface(window_) : SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
  return result == 0;
}

}  // namespace keth
