// Mapping SDL key presses and text input to the key texts of a PC keyboard.
#include "host/sdl/key_mapping.h"

#include <array>
#include <utility>

namespace keth {

namespace {

std::string Extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

struct ScanKey {
  SDL_Scancode scancode;
  int pcScan;
  bool keypad;  // a keypad key: a cursor key only with NumLock off
};

constexpr std::array<ScanKey, 20> kCursorKeys = {{
    {SDL_SCANCODE_HOME, 71, false},   {SDL_SCANCODE_UP, 72, false},
    {SDL_SCANCODE_PAGEUP, 73, false}, {SDL_SCANCODE_LEFT, 75, false},
    {SDL_SCANCODE_RIGHT, 77, false},  {SDL_SCANCODE_END, 79, false},
    {SDL_SCANCODE_DOWN, 80, false},   {SDL_SCANCODE_PAGEDOWN, 81, false},
    {SDL_SCANCODE_INSERT, 82, false}, {SDL_SCANCODE_DELETE, 83, false},
    {SDL_SCANCODE_KP_7, 71, true},    {SDL_SCANCODE_KP_8, 72, true},
    {SDL_SCANCODE_KP_9, 73, true},    {SDL_SCANCODE_KP_4, 75, true},
    {SDL_SCANCODE_KP_6, 77, true},    {SDL_SCANCODE_KP_1, 79, true},
    {SDL_SCANCODE_KP_2, 80, true},    {SDL_SCANCODE_KP_3, 81, true},
    {SDL_SCANCODE_KP_0, 82, true},    {SDL_SCANCODE_KP_PERIOD, 83, true},
}};

// F1..F10: 59..68 alone, 84..93 with Shift, 94..103 with Ctrl, 104..113 with Alt.
std::string FunctionKey(SDL_Scancode scancode, Uint16 modifiers) {
  const int n = scancode - SDL_SCANCODE_F1;
  if (modifiers & KMOD_ALT) return Extended(104 + n);
  if (modifiers & KMOD_CTRL) return Extended(94 + n);
  if (modifiers & KMOD_SHIFT) return Extended(84 + n);
  return Extended(59 + n);
}

std::string ControlKey(SDL_Scancode scancode, Uint16 modifiers) {
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return "\r";
    case SDL_SCANCODE_ESCAPE:
      return "\x1b";
    case SDL_SCANCODE_BACKSPACE:
      return "\b";
    case SDL_SCANCODE_TAB:
      return (modifiers & KMOD_SHIFT) ? Extended(15) : "\t";
    default:
      return "";
  }
}

// Latin-1 characters that code page 437 has, with their code there.
constexpr std::array<std::pair<char32_t, unsigned char>, 55> kLatin1ToCp437 = {{
    {0xA0, 255}, {0xA1, 173}, {0xA2, 155}, {0xA3, 156}, {0xA5, 157},  {0xAA, 166},   {0xAB, 174},
    {0xAC, 170}, {0xB0, 248}, {0xB1, 241}, {0xB2, 253}, {0xB5, 230},  {0xB7, 250},   {0xBA, 167},
    {0xBB, 175}, {0xBC, 172}, {0xBD, 171}, {0xBF, 168}, {0xC4, 142},  {0xC5, 143},   {0xC6, 146},
    {0xC7, 128}, {0xC9, 144}, {0xD1, 165}, {0xD6, 153}, {0xDC, 154},  {0xDF, 225},   {0xE0, 133},
    {0xE1, 160}, {0xE2, 131}, {0xE4, 132}, {0xE5, 134}, {0xE6, 145},  {0xE7, 135},   {0xE8, 138},
    {0xE9, 130}, {0xEA, 136}, {0xEB, 137}, {0xEC, 141}, {0xED, 161},  {0xEE, 140},   {0xEF, 139},
    {0xF1, 164}, {0xF2, 149}, {0xF3, 162}, {0xF4, 147}, {0xF6, 148},  {0xF7, 246},   {0xF9, 151},
    {0xFA, 163}, {0xFB, 150}, {0xFC, 129}, {0xFF, 152}, {0x192, 159}, {0x20A7, 158},
}};

int Cp437Code(char32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  for (const auto& [from, to] : kLatin1ToCp437) {
    if (from == codePoint) return to;
  }
  return -1;
}

// The next code point of `text` from `at` on; U+FFFD for a malformed sequence.
char32_t NextCodePoint(const std::string& text, std::size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return code;
}

}  // namespace

std::string KeyDownText(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers) {
  if (IsFullscreenToggle(scancode, modifiers)) return "";
  for (const ScanKey& key : kCursorKeys) {
    if (key.scancode != scancode) continue;
    if (key.keypad && (modifiers & KMOD_NUM)) return "";  // a digit, as text input
    return Extended(key.pcScan);
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return FunctionKey(scancode, modifiers);
  }
  const bool ctrlOnly = (modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT);
  if (ctrlOnly && keycode >= SDLK_a && keycode <= SDLK_z) {
    return std::string(1, static_cast<char>(keycode - SDLK_a + 1));
  }
  return ControlKey(scancode, modifiers);
}

std::vector<std::string> TextInputKeys(const std::string& utf8) {
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < utf8.size();) {
    const int code = Cp437Code(NextCodePoint(utf8, at));
    if (code >= 0) keys.emplace_back(1, static_cast<char>(code));
  }
  return keys;
}

bool IsFullscreenToggle(SDL_Scancode scancode, Uint16 modifiers) {
  return (modifiers & KMOD_ALT) &&
         (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
}

}  // namespace keth
