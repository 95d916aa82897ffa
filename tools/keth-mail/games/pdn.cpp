// Portable Draughts Notation for a game by mail: each message checked against the one it
// answers, its move numbered the English draughts way and written with its tags and
// comments; and the strict reader that takes such a file back move by move.
#include "games/pdn.h"

#include <cctype>

#include "check/move_check.h"
#include "message/received_message.h"

namespace keth::mail {

namespace {

constexpr std::size_t kLineWidth = 79;

constexpr const char* kRulesNote =
    "Played by mail. The rules are those of English draughts but for one point: a king "
    "that captures onto the far row ends its move there, as a man that is crowned does.";

int Other(int seat) {
  return seat == 1 ? 2 : 1;
}

// A tag value: backslashes and double quotes escaped.
std::string TagValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c == '"' || c == '\\') value += '\\';
    value += c;
  }
  return value;
}

// Text for inside a comment, which ends at the first "}".
std::string CommentText(const std::string& text) {
  std::string safe = text;
  for (char& c : safe) {
    if (c == '}' || c == '{') c = c == '}' ? ')' : '(';
  }
  return safe;
}

bool Digits(const std::string& text, std::size_t at, std::size_t count) {
  if (text.size() < at + count) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The game's date "dd-mm-yy" as YYYY.MM.DD. The century is that of the first message's
// time when its year ends in the same two digits, else 20yy (19yy from 80 on).
std::string PdnDate(const std::string& gameDate, const std::string& firstTime) {
  const bool shaped = gameDate.size() == 8 && Digits(gameDate, 0, 2) && Digits(gameDate, 3, 2) &&
                      Digits(gameDate, 6, 2) && gameDate[2] == '-' && gameDate[5] == '-';
  if (!shaped) return "????.??.??";
  const std::string yy = gameDate.substr(6, 2);
  std::string year = (yy >= "80" ? "19" : "20") + yy;
  if (Digits(firstTime, 0, 4) && firstTime.substr(2, 2) == yy) year = firstTime.substr(0, 4);
  return year + "." + gameDate.substr(3, 2) + "." + gameDate.substr(0, 2);
}

std::string PdnMoveText(const MadeMove& move) {
  std::string text;
  for (std::size_t i = 0; i < move.squares.size(); ++i) {
    if (i > 0) text += move.captured.empty() ? "-" : "x";
    text += std::to_string(PdnSquareNumber(move.squares[i]));
  }
  return text;
}

// The result from the last move: a game that goes on is "*"; otherwise the winner,
// White (player two) "1-0" and Black (player one) "0-1".
std::string ResultOf(const MadeMove& last) {
  if (last.kind == MoveKind::Move) return "*";
  const int winner = last.kind == MoveKind::LastPiece ? last.player : Other(last.player);
  return winner == 2 ? "1-0" : "0-1";
}

// The words of a movetext item: a comment may go on over a line end, a move number and
// its move stay together.
std::vector<std::string> WordsOf(const std::string& item) {
  if (item.empty() || item.front() != '{') return {item};
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= item.size()) {
    std::size_t end = item.find(' ', start);
    if (end == std::string::npos) end = item.size();
    if (end > start) words.push_back(item.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The movetext items in lines of at most kLineWidth characters.
std::string Wrapped(const std::vector<std::string>& items) {
  std::string text;
  std::size_t lineLength = 0;
  for (const std::string& item : items) {
    for (const std::string& word : WordsOf(item)) {
      if (lineLength > 0 && lineLength + 1 + word.size() > kLineWidth) {
        text += "\n";
        lineLength = 0;
      } else if (lineLength > 0) {
        text += " ";
        ++lineLength;
      }
      text += word;
      lineLength += word.size();
    }
  }
  return text + "\n";
}

// The move's tokens: its number before Black's moves, the move, then one comment holding
// what is said of it (none at all when `said` is nothing). A resignation is a comment.
void AddMoveTokens(const MadeMove& move, std::size_t index, const MessageFacts& game,
                   std::optional<std::vector<std::string>> comments,
                   std::vector<std::string>& tokens) {
  std::vector<std::string> said = comments.value_or(std::vector<std::string>{});
  if (move.kind == MoveKind::Resignation) {
    std::string resigns = CommentText(PlayerLabel(game, move.player)) + " resigns";
    if (!move.squares.empty())
      resigns += " after " + PdnMoveText(move) + ", part of a capture sequence";
    said.insert(said.begin(), resigns + ".");
  } else {
    const std::string number = move.player == 1 ? std::to_string(index / 2 + 1) + ". " : "";
    tokens.push_back(number + PdnMoveText(move));
    if (move.kingStoppedOnFarRow)
      said.insert(said.begin(), "The king ends its move on the far row here.");
  }
  if (!comments || said.empty()) return;
  std::string comment;
  for (const std::string& text : said) comment += (comment.empty() ? "" : " ") + text;
  tokens.push_back("{" + comment + "}");
}

// What a comment says of the message's move: for the first, the game; for every one,
// when it was sent or received.
std::vector<std::string> SaidOf(const PdnMessage& message, std::size_t index,
                                const MessageFacts& game) {
  std::vector<std::string> said;
  if (index == 0) {
    said.push_back(kRulesNote);
    if (!game.gameId.empty()) said.push_back("Game " + CommentText(game.gameId) + ".");
  }
  if (!message.time.empty())
    said.push_back(std::string(message.sent ? "Sent " : "Received ") + CommentText(message.time) +
                   ".");
  return said;
}

std::string TagSection(const MessageFacts& game, const std::string& date,
                       const std::string& result) {
  // A request's own header line names its event (a league, a round); keth-mail's games
  // name only the tool there, which is no title.
  const std::string event =
      game.header1.empty() || game.header1 == "KETH-MAIL" ? kPdnEvent : game.header1;
  std::string text;
  auto tag = [&](const char* name, const std::string& value) {
    text += std::string("[") + name + " \"" + TagValue(value) + "\"]\n";
  };
  tag("Event", event);
  tag("Site", "?");
  tag("Date", date);
  tag("Round", "-");
  tag("White", PlayerLabel(game, 2));
  tag("Black", PlayerLabel(game, 1));
  tag("Result", result);
  tag("GameType", "21");
  return text;
}

}  // namespace

int PdnSquareNumber(const std::string& squareName) {
  if (squareName.size() != 2) return 0;
  const int column = squareName[0] - 'A' + 1;
  const int digit = squareName[1] - '0';
  if (column < 1 || column > 8 || digit < 1 || digit > 8) return 0;
  if ((column + digit) % 2 != 0) return 0;  // A1 is dark: a square is dark when both match
  return 4 * (digit - 1) + (10 - column) / 2;
}

std::string StandardMoveText(const std::string& squares) {
  std::string text;
  for (std::size_t at = 0; at + 2 <= squares.size(); at += 3) {
    const int number = PdnSquareNumber(squares.substr(at, 2));
    if (number == 0) return "";
    if (at > 0) text += squares[at - 1] == 'x' ? "x" : "-";
    text += std::to_string(number);
  }
  return text;
}

GridSquare PlayerOneSquare(int number) {
  if (number < 1 || number > 32) return GridSquare{};
  const int digit = (number - 1) / 4 + 1;
  const int k = (number - 1) % 4;
  const int column = digit % 2 == 1 ? 7 - 2 * k : 8 - 2 * k;
  return GridSquare{9 - digit, column};
}

PdnExport ExportGamePdn(const std::vector<PdnMessage>& messages, bool comments) {
  PdnExport out;
  if (messages.empty()) {
    out.error = "the game has no messages";
    return out;
  }
  const MessageFacts game = ReadMessageFacts(messages.front().text);
  std::vector<std::string> tokens;
  MadeMove last;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const int mover = i % 2 == 0 ? 1 : 2;
    const std::optional<std::string> answered =
        i == 0 ? std::nullopt : std::optional<std::string>(messages[i - 1].text);
    const MoveCheckResult check =
        CheckReceivedMove(answered, messages[i].text, game.players[Other(mover)]);
    if (!check.ok) {
      out.error = "message " + std::to_string(i + 1) + " (by " + PlayerLabel(game, mover) +
                  ") does not follow: " + check.problems.front();
      return out;
    }
    last = *check.move;
    std::optional<std::vector<std::string>> said;
    if (comments) said = SaidOf(messages[i], i, game);
    AddMoveTokens(last, i, game, said, tokens);
  }
  const std::string result = ResultOf(last);
  tokens.push_back(result);
  out.pdn = TagSection(game, PdnDate(game.gameDate, messages.front().time), result) + "\n" +
            Wrapped(tokens);
  out.ok = true;
  return out;
}

}  // namespace keth::mail
