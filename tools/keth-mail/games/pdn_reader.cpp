// The strict reader of one PDN game: tag pairs, then numbered moves with comments and the
// result; whatever else stands there is refused with its line and column.
#include <cctype>

#include "games/pdn.h"

namespace keth::mail {

namespace {

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads in one pass with a single cursor, at_. Each step moves past what it accepts or calls Fail,
// which clears ok_ and so ends the loops in Read. Only the form and the numbering are checked
// here, not whether a move is legal on the board. The text and the error string are held by
// reference and must outlive the reader.
class PdnReader {
 public:
  PdnReader(const std::string& text, std::string& error) : text_(text), error_(error) {}

  std::optional<PdnGame> Read() {
    SkipBlanks();
    while (ok_ && Peek() == '[') ReadTag();
    while (ok_ && !ended_) ReadMovetextItem();
    while (ok_ && !AtEnd()) {
      SkipBlanks();
      if (AtEnd()) break;
      if (Peek() == '{' || Peek() == ';') {
        SkipComment();
      } else {
        Fail("text after the result");
      }
    }
    // A result has been read when ok_ still holds here, so it is not empty; a file without a
    // Result tag gives "" from Tag and is refused as well.
    if (ok_ && game_.result != game_.Tag("Result")) {
      Fail("the result " + game_.result + " is not the Result tag's \"" + game_.Tag("Result") +
           "\"");
    }
    if (!ok_) return std::nullopt;
    return game_;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  // Gives '\0' past the end, so a caller can test the next character without asking AtEnd first.
  char Peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }

  void Fail(const std::string& what) {
    if (!ok_) return;
    ok_ = false;
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
      column = text_[i] == '\n' ? 1 : column + 1;
      if (text_[i] == '\n') ++line;
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
  }

  void SkipBlanks() {
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek()))) ++at_;
  }

  // [Name "Value"] on a line of its own.
  void ReadTag() {
    ++at_;
    std::string name;
    while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') name += text_[at_++];
    if (name.empty()) return Fail("a tag without a name");
    while (Peek() == ' ') ++at_;
    if (Peek() != '"') return Fail("the tag " + name + " has no quoted value");
    ++at_;
    std::string value;
    while (!AtEnd() && Peek() != '"' && Peek() != '\n') {
      // The backslash is dropped and the character after it taken as it stands, which undoes
      // TagValue in pdn.cpp; an escaped quote does not end the value.
      if (Peek() == '\\') ++at_;
      value += text_[at_++];
    }
    if (Peek() != '"') return Fail("the value of the tag " + name + " does not end");
    ++at_;
    if (Peek() != ']') return Fail("the tag " + name + " does not end with \"]\"");
    ++at_;
    game_.tags.emplace_back(name, value);
    SkipBlanks();
  }

  void SkipComment() {
    if (Peek() == ';') {
      while (!AtEnd() && Peek() != '\n') ++at_;
      return;
    }
    const std::size_t end = text_.find('}', at_);
    if (end == std::string::npos) return Fail("a comment that does not end");
    at_ = end + 1;
  }

  // Leaves the cursor where it is, so a Fail about the word points to its first character. A
  // comment mark ends a word too: 11-15{note} gives 11-15.
  std::string Word() const {
    std::size_t end = at_;
    while (end < text_.size() && !std::isspace(static_cast<unsigned char>(text_[end])) &&
           text_[end] != '{' && text_[end] != ';') {
      ++end;
    }
    return text_.substr(at_, end - at_);
  }

  void ReadMovetextItem() {
    SkipBlanks();
    if (AtEnd()) return Fail("the game has no result");
    if (Peek() == '{' || Peek() == ';') return SkipComment();
    const std::string word = Word();
    if (word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") {
      game_.result = word;
      ended_ = true;
      at_ += word.size();
      return;
    }
    if (!word.empty() && word.back() == '.') return ReadMoveNumber(word);
    ReadMove(word);
  }

  // "N." before each of Black's moves, N counting from 1.
  void ReadMoveNumber(const std::string& word) {
    const std::string digits = word.substr(0, word.size() - 1);
    // Two moves share a number: after 4 moves 4 / 2 + 1 asks for "3.", while an odd count means
    // White is to move and no number may stand.
    const std::string expected = std::to_string(game_.moves.size() / 2 + 1);
    if (game_.moves.size() % 2 != 0 || digits != expected) {
      return Fail("the move number " + word + " where " +
                  (game_.moves.size() % 2 == 0 ? expected + "." : std::string("White's move")) +
                  " was expected");
    }
    at_ += word.size();
    // ReadMove compares this with its own count plus 1: with 2 moves read only 3 fits, so the 1
    // left from "1." cannot serve Black's second move.
    numberedMoves_ = game_.moves.size() + 1;
  }

  // "11-15" or "9x18x27": squares 1 to 32, two for a step, two or more for a capture.
  void ReadMove(const std::string& word) {
    PdnMove move;
    std::size_t i = 0;
    char separator = 0;
    while (i < word.size()) {
      std::size_t start = i;
      while (i < word.size() && IsDigit(word[i])) ++i;
      const std::string digits = word.substr(start, i - start);
      // The length is tested before stoi, so a long run of digits becomes 0 and is refused below
      // instead of throwing.
      const int square = digits.empty() || digits.size() > 2 ? 0 : std::stoi(digits);
      if (square < 1 || square > 32) return Fail("\"" + word + "\" is not a move");
      move.squares.push_back(square);
      if (i == word.size()) break;
      // The first separator binds the rest of the word: "9x18-27" fails at the "-".
      if ((word[i] != '-' && word[i] != 'x') || (separator != 0 && word[i] != separator)) {
        return Fail("\"" + word + "\" is not a move");
      }
      separator = word[i++];
    }
    move.capture = separator == 'x';
    // Catches what the loop lets through: "11-" ends with one square, and "9-18-27" has three
    // without a capture.
    if (move.squares.size() < 2 || (!move.capture && move.squares.size() != 2)) {
      return Fail("\"" + word + "\" is not a move");
    }
    if (game_.moves.size() % 2 == 0 && numberedMoves_ != game_.moves.size() + 1) {
      return Fail("Black's move \"" + word + "\" without its move number");
    }
    game_.moves.push_back(move);
    at_ += word.size();
  }

  const std::string& text_;
  std::string& error_;
  std::size_t at_ = 0;
  bool ok_ = true;
  bool ended_ = false;
  std::size_t numberedMoves_ = 0;  // moves read before the last move number, plus 1
  PdnGame game_;
};

}  // namespace

std::string PdnGame::Tag(const std::string& name) const {
  for (const auto& [tag, value] : tags) {
    // The first tag of a repeated name wins, as the tags stand in file order.
    if (tag == name) return value;
  }
  return "";
}

// On success `error` is left as the caller gave it.
std::optional<PdnGame> ReadPdn(const std::string& text, std::string& error) {
  return PdnReader(text, error).Read();
}

}  // namespace keth::mail
