// The keys of the host's keyboard as a PC keyboard gives them to the program: one
// character for a key that makes one (code page 437), NUL and the scan code otherwise.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace keth {

// The key text of a key press that makes no printable character (Enter, Esc, the cursor
// and editing keys, F1..F10, Ctrl with a letter); "" when the press gives none, as for
// printable keys, which arrive as text input.
std::string KeyDownText(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers);

// The keys of a text input (UTF-8): one key per character that code page 437 has.
std::vector<std::string> TextInputKeys(const std::string& utf8);

// Alt+Enter switches between window and full screen; it is no key for the program.
bool IsFullscreenToggle(SDL_Scancode scancode, Uint16 modifiers);

}  // namespace keth
