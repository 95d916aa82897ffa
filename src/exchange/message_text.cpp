// Cutting a received game message text into MessageLines at every ":", never past
// line 1000.
#include "exchange/message_text.h"

#include "exchange/message_grammar.h"
#include "game/game.h"
#include "machine/texts.h"

namespace keth {

void SplitMessageText(Game& game, const std::string& text) {
  game.flow.MessageLineCount = SplitMessageLines(text, game.flow.MessageLines);
}

// Every line starts empty, lines after the text's last one included, so that a line the
// text does not reach reads as empty. A text with more than 999 ":" has more lines than
// MessageLines holds: line 1000 is its last line, and the 1000th ":" and everything after
// it are dropped.
int SplitMessageLines(const std::string& text, std::vector<std::string>& lines) {
  lines.assign(kMessageLineLimit + 1, std::string());
  int count = 1;
  for (char c : TrimRight(text)) {
    if (c != ':') {
      lines[count] += c;
    } else if (count < kMessageLineLimit) {
      ++count;
    } else {
      break;
    }
  }
  return count;
}

}  // namespace keth
