// keth --help and keth --version. Only a sole exact argument counts: "--help x", "--HELP"
// or " --help" remain a play-by-mail artwork prefix like any other command line.
#include "host/information_options.h"

#include <string_view>

#include "about/program_info.h"

namespace keth {

std::string GameUsageText() {
  return R"(Usage: keth            local play: two players at one keyboard
       keth PREFIX     play by mail: one move of the game in \KETH\KETH-IN.DAT, where
                       PREFIX is the folder of the board and bubble pictures (C:\ART\)
       keth --computer[=LEVEL]
                       one player against the computer, LEVEL 1 (a beginner) to
                       6 (the strongest, the default); an empty first name lets
                       the computer move first
       keth --help     this text
       keth --version  the program's name and version

A game of draughts on an 8 x 8 board in a 640 x 350 EGA picture, for two players at one
keyboard, for one player against the computer, or one move per run for a companion mail
program.

Against the computer, in move entry: ? shows the move the computer would play (Enter
plays it), U takes back your last move and the computer's reply; Esc while the computer
plays offers you resignation.

Environment:
  KETH_DRIVE       the folder that stands for the DOS drive C: (default
                   $XDG_DATA_HOME/keth/drive, else ~/.local/share/keth/drive, made and
                   filled with the sample artwork on the first run)
  KETH_HOST        window (default: SDL2 window, sound, keyboard) or headless
  KETH_KEYS        key script typed before the keyboard; headless: the only keys
  KETH_SCREENSHOT  PNG of the screen, written when the run ends
  KETH_SOUNDLOG    text file that gets one line per sound played
  KETH_CLOCK       headless: the virtual clock's start, YYYY-MM-DD HH:MM:SS

Exit status: 0 the program ended (also Esc and cancel), 1 a platform failure such as
"File not found" stopped it, 2 the host could not start (or a bad --computer level),
3 headless: the key script ended while the program waited for a key.

)" + ManualPageLine("keth", 6) +
         "\n";
}

std::optional<int> AnswerInformationOption(int argc, const char* const* argv, std::ostream& out) {
  if (argc != 2) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    out << GameUsageText();
  } else if (argument == "--version") {
    out << VersionText("keth") << "\n";
  } else {
    return std::nullopt;
  }
  // A failed write (a full disk behind the redirection) is not a success.
  return out.flush() ? 0 : 1;
}

}  // namespace keth
