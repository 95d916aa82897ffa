// The refusal of SDL's memory-only video drivers when no display was found.
#include "host/sdl/video_driver.h"

namespace keth {

namespace {

// Runs only once a driver is refused, so a variable that is set counts as a server that did not
// answer.
std::string WhyNoDisplay(const VideoSetting& setting) {
  if (setting.display.empty() && setting.waylandDisplay.empty()) {
    return "DISPLAY is not set";
  }
  std::string why;
  if (!setting.display.empty()) why = "no X server answers at DISPLAY=" + setting.display;
  if (!setting.waylandDisplay.empty()) {
    // Joins the two reasons only when both variables are set; Wayland alone starts the text.
    if (!why.empty()) why += ", and ";
    why += "no Wayland compositor answers at WAYLAND_DISPLAY=" + setting.waylandDisplay;
  }
  return why;
}

}  // namespace

std::optional<std::string> RefusedVideoDriver(const VideoSetting& setting) {
  if (!setting.requested.empty()) return std::nullopt;
  // Any other name passes, even the empty one WindowHost hands over when SDL reports no driver.
  if (setting.chosen != "offscreen" && setting.chosen != "dummy") return std::nullopt;
  return "no display to open a window on (" + WhyNoDisplay(setting) +
         "); start the game from a desktop session, or set KETH_HOST=headless to run it "
         "without a window";
}

}  // namespace keth
