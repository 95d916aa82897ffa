// PC key texts from SDL key presses and text input: control keys, cursor and editing
// keys (separate and on the keypad with NumLock off), function keys, Ctrl with letters.
#include "host/sdl/key_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace keth {
namespace {

std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

struct PressCase {
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  Uint16 modifiers;
  std::string text;
};

class KeyDown : public ::testing::TestWithParam<PressCase> {};

TEST_P(KeyDown, GivesThePcKeyText) {
  const PressCase& c = GetParam();
  EXPECT_EQ(KeyDownText(c.scancode, c.keycode, c.modifiers), c.text)
      << SDL_GetScancodeName(c.scancode) << " mod " << c.modifiers;
}

INSTANTIATE_TEST_SUITE_P(
    Presses, KeyDown,
    ::testing::Values(PressCase{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "\r"},
                      PressCase{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, "\r"},
                      PressCase{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "\x1b"},
                      PressCase{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "\b"},
                      PressCase{SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, "\t"},
                      PressCase{SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, Ext(15)},
                      // The separate cursor and editing keys, NumLock on or off.
                      PressCase{SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, Ext(72)},
                      PressCase{SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NUM, Ext(80)},
                      PressCase{SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, Ext(75)},
                      PressCase{SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, Ext(77)},
                      PressCase{SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, Ext(71)},
                      PressCase{SDL_SCANCODE_END, SDLK_END, KMOD_NONE, Ext(79)},
                      PressCase{SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, Ext(73)},
                      PressCase{SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, Ext(81)},
                      PressCase{SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, Ext(82)},
                      PressCase{SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NUM, Ext(83)},
                      // Their twins on the keypad with NumLock off.
                      PressCase{SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, Ext(72)},
                      PressCase{SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NONE, Ext(80)},
                      PressCase{SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, Ext(75)},
                      PressCase{SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, Ext(77)},
                      PressCase{SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, Ext(71)},
                      PressCase{SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, Ext(79)},
                      PressCase{SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, Ext(73)},
                      PressCase{SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, Ext(81)},
                      PressCase{SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, Ext(82)},
                      PressCase{SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, Ext(83)},
                      // With NumLock on the keypad types digits, which come as text input.
                      PressCase{SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, ""},
                      PressCase{SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ""},
                      // Function keys, alone and with Shift, Ctrl and Alt.
                      PressCase{SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, Ext(59)},
                      PressCase{SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, Ext(63)},
                      PressCase{SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, Ext(68)},
                      PressCase{SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, Ext(84)},
                      PressCase{SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, Ext(103)},
                      PressCase{SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT, Ext(105)},
                      PressCase{SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, ""},
                      // Ctrl with a letter gives its control character.
                      PressCase{SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "\x01"},
                      PressCase{SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, "\x1a"},
                      // Printable keys give nothing here: their characters come as text input.
                      PressCase{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, ""},
                      PressCase{SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, ""},
                      PressCase{SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, ""},
                      PressCase{SDL_SCANCODE_1, SDLK_1, KMOD_NONE, ""},
                      PressCase{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, ""},
                      // Alt+Enter switches the screen mode and is no key.
                      PressCase{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, ""}),
    [](const auto& info) {
      return test::CaseName(info.index, std::string(SDL_GetScancodeName(info.param.scancode)) +
                                            " mod " + std::to_string(info.param.modifiers));
    });

TEST(TextInput, PrintableAsciiOneKeyPerCharacter) {
  EXPECT_EQ(TextInputKeys("aB ~"), (std::vector<std::string>{"a", "B", " ", "~"}));
  EXPECT_EQ(TextInputKeys("<>"), (std::vector<std::string>{"<", ">"}));
}

TEST(TextInput, LettersOfCodePage437) {
  // ü, é, Ä and £ have places in code page 437; € and a lone continuation byte do not.
  EXPECT_EQ(TextInputKeys("\xc3\xbc\xc3\xa9\xc3\x84\xc2\xa3"),
            (std::vector<std::string>{"\x81", "\x82", "\x8e", "\x9c"}));
  EXPECT_TRUE(TextInputKeys("\xe2\x82\xac").empty());
  EXPECT_TRUE(TextInputKeys("\x80").empty());
  EXPECT_EQ(TextInputKeys("a\xc3"), std::vector<std::string>{"a"});  // cut-off sequence
}

TEST(TextInput, ControlCharactersAreNotText) {
  EXPECT_TRUE(TextInputKeys("\r\t\x1b\x7f").empty());
}

TEST(FullscreenToggle, AltEnterOnly) {
  EXPECT_TRUE(IsFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullscreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(IsFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_NONE));
  EXPECT_FALSE(IsFullscreenToggle(SDL_SCANCODE_A, KMOD_LALT));
}

}  // namespace
}  // namespace keth
