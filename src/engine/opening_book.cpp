// The book's lines ("position move", the text form of positions and Hub moves), read once
// from the text the build put into the program.
#include "engine/opening_book.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/notation.h"
#include "opening_book_text.h"

namespace keth::engine {

namespace {

const std::unordered_map<std::string, std::string>& Book() {
  static const std::unordered_map<std::string, std::string> book = [] {
    std::unordered_map<std::string, std::string> lines;
    const std::string_view text = kOpeningBookText;
    std::size_t at = 0;
    while (at < text.size()) {
      // The last line may lack a newline: find then gives npos, and the minimum cuts it to the end
      // of the text.
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string_view line = text.substr(at, end - at);
      at = end + 1;
      if (line.empty() || line[0] == '#') continue;
      const std::size_t space = line.find(' ');
      if (space == std::string_view::npos) continue;
      // The key ends at the first space and the rest of the line is the move. emplace keeps the
      // first entry, so a later line for the same position has no effect.
      lines.emplace(std::string(line.substr(0, space)), std::string(line.substr(space + 1)));
    }
    return lines;
  }();
  return book;
}

}  // namespace

std::optional<bitboard::Move> BookMove(const bitboard::Position& position, bitboard::Rules rules) {
  const auto found = Book().find(bitboard::PositionText(position));
  if (found == Book().end()) return std::nullopt;
  // The book is keyed by position alone, so the move is checked against the legal moves under
  // `rules`. A text that names none, or several, gives nothing, just like a position not in the
  // book.
  return ReadMove(position, rules, found->second).move;
}

// The order is that of the hash map, so callers must not rely on it.
std::vector<std::string> BookPositions() {
  std::vector<std::string> positions;
  for (const auto& [position, move] : Book()) positions.push_back(position);
  return positions;
}

}  // namespace keth::engine
