// The framed prompt box at the bottom left of the screen: it shows a question or message
// on up to two lines, waits for one key and restores the screen; Esc ends the program.
#include "machine/prompt_box.h"

#include "game/game.h"
#include "machine/key_codes.h"
#include "machine/machine.h"
#include "machine/texts.h"

namespace keth {

namespace {

constexpr std::size_t kFirstLineLength = 49;
constexpr std::size_t kEarliestBreak = 11;  // 1-based position of the leftmost blank used

constexpr HintBox kPromptBox{3, 283, 422, 334};

std::string WaitForKey(Machine& m, const WaitHint& hint) {
  std::string key;
  while (key.empty()) key = m.ReadKey(hint);
  return key;
}

}  // namespace

void DrawPromptFrame(Game& game) {
  Machine& m = game.m;
  m.FillBox(5, 285, 420, 332, 0);
  m.DrawBox(5, 285, 420, 332, 15);
  m.DrawBox(4, 284, 421, 333, 7);
  m.DrawBox(6, 286, 419, 331, 7);
  m.DrawBox(3, 283, 422, 334, 8);
  m.DrawBox(7, 287, 418, 330, 8);
}

std::pair<std::string, std::string> SplitPromptText(const std::string& text) {
  if (text.size() <= kFirstLineLength) return {text, ""};
  // Positions below are 1-based: character p is text[p - 1].
  if (text[kFirstLineLength - 1] != ' ') {
    for (std::size_t p = kFirstLineLength - 1; p >= kEarliestBreak; --p) {
      if (text[p - 1] == ' ') return {text.substr(0, p - 1), text.substr(p)};
    }
  }
  return {text.substr(0, kFirstLineLength), text.substr(kFirstLineLength)};
}

std::string AskKey(Game& game, const std::string& text, int colour, WaitHint hint) {
  Machine& m = game.m;
  while (!m.ReadKey().empty()) {
  }
  m.CopyPage(0, 1);
  DrawPromptFrame(game);
  const auto [first, second] = SplitPromptText(text);
  m.SetTextColour(colour);
  m.MoveTextCursor(22, 3);
  m.PrintText(first);
  m.MoveTextCursor(23, 3);
  m.PrintText(second);
  hint.box = kPromptBox;
  const std::string key = CapitalKey(WaitForKey(m, hint));
  m.CopyPage(1, 0);
  if (key == kEscKey) m.EndProgram();
  return key;
}

}  // namespace keth
