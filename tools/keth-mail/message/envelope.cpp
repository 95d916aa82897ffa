// Composing the travelling message from its envelope and game text, and reading one back:
// headers unfolded, the game fields taken, the block decoded and checked.
#include "message/envelope.h"

#include <random>
#include <sstream>
#include <vector>

#include "message/game_facts.h"
#include "message/message_body.h"
#include "transport/mail_text_lines.h"

namespace keth::mail {

namespace {

// Changes A to Z only, whatever the locale, so header names compare the same on every station.
std::string Lower(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// Takes off "\r" as well as blanks and tabs; a text of nothing else gives "".
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "Name: value"; a line longer than 76 characters is folded at blanks (runs of blanks
// then become one, which only long free texts such as the subject reach).
void AddHeader(std::vector<std::string>& lines, const std::string& name, const std::string& value) {
  const std::string whole = name + ": " + Printable(value);
  if (whole.size() <= kBlockLineWidth) {
    lines.push_back(whole);
    return;
  }
  std::string line = name + ":";
  std::istringstream words(Printable(value));
  for (std::string word; words >> word;) {
    if (line.size() > name.size() + 1 && line.size() + 1 + word.size() > kBlockLineWidth) {
      lines.push_back(line);
      // The next word is added with a blank before it, and that leading blank is what marks the
      // line as a continuation for ReadHeaders.
      line.clear();
    }
    // A word longer than a line is cut to the room left, on the header's first line too.
    line += " " + word.substr(0, kBlockLineWidth - line.size() - 1);
  }
  lines.push_back(line);
}

// Quotes and backslashes in the player's name are escaped so that they cannot end the quoted part
// early. ParseMessage does not undo this: it takes the name from the X-Keth headers and only the
// address from here.
std::string Mailbox(const Party& party) {
  std::string quoted;
  for (char c : Printable(party.player)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "\"" + quoted + "\" <" + Printable(party.mailbox) + ">";
}

// The address inside "<...>", or the whole value when it has none.
std::string AddressOf(const std::string& value) {
  // Searching from the end passes over a "<" inside the quoted name: "A <B>" <x@y> gives x@y.
  const std::size_t open = value.rfind('<');
  const std::size_t close = value.rfind('>');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return Trimmed(value);
  return value.substr(open + 1, close - open - 1);
}

// The headers up to the first empty line; returns the number of the body's first line.
std::size_t ReadHeaders(const std::vector<std::string>& lines,
                        std::map<std::string, std::string>& headers) {
  std::string name, value;
  // A header is stored only once the next line shows that it has no further continuation, hence
  // the call after the loop for the last one. A name already stored keeps its first value.
  auto keep = [&] {
    if (!name.empty() && !headers.count(name)) headers[name] = Trimmed(value);
    name.clear();
  };
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    const std::string& line = lines[i];
    if ((line[0] == ' ' || line[0] == '\t') && !name.empty()) {
      value += " " + Trimmed(line);
      continue;
    }
    keep();
    const std::size_t colon = line.find(':');
    // A line without a name before a colon is passed over, not treated as an error; keep has
    // already cleared `name`, so nothing is added to the header before it.
    if (colon == std::string::npos || colon == 0) continue;
    name = Lower(line.substr(0, colon));
    value = line.substr(colon + 1);
  }
  keep();
  // Steps over the empty line. Without one the result is lines.size(), so the body that
  // ParseMessage cuts off is empty and its range stays valid.
  return i < lines.size() ? i + 1 : i;
}

// A missing header and an empty one both give ""; where the difference matters, ParseMessage asks
// headers.count instead.
std::string Header(const ParsedMessage& message, const std::string& name) {
  const auto found = message.headers.find(name);
  return found == message.headers.end() ? std::string() : found->second;
}

}  // namespace

std::string GameHeaderOf(const std::string& gameText) {
  const MessageFacts facts = ReadMessageFacts(gameText);
  return Printable(facts.gameDate + " " + facts.gameId);
}

// Puts together headers, one empty line, the readable body and then the encoded block. The facts
// shown in the headers and the body are read from the same game text that the block carries. The
// empty line must stay between headers and body, since ReadHeaders stops at the first one.
std::string ComposeMessage(const Envelope& envelope) {
  const MessageFacts facts = ReadMessageFacts(envelope.gameText);
  std::vector<std::string> lines;
  AddHeader(lines, "From", Mailbox(envelope.from));
  AddHeader(lines, "To", Mailbox(envelope.to));
  AddHeader(lines, "Date", envelope.date);
  AddHeader(lines, "Subject", SubjectOf(facts, envelope));
  AddHeader(lines, "Message-ID", envelope.messageId);
  // A message that answers nothing gets neither header. Otherwise both name just the message
  // answered, not the whole chain before it.
  if (!envelope.inReplyTo.empty()) {
    AddHeader(lines, "In-Reply-To", envelope.inReplyTo);
    AddHeader(lines, "References", envelope.inReplyTo);
  }
  AddHeader(lines, "MIME-Version", "1.0");
  AddHeader(lines, "Content-Type", "text/plain; charset=us-ascii");
  AddHeader(lines, "Content-Transfer-Encoding", "7bit");
  AddHeader(lines, kGameHeader, GameHeaderOf(envelope.gameText));
  AddHeader(lines, "X-Keth-Move", facts.moveCounter);
  AddHeader(lines, "X-Keth-Status", StatusText(facts));
  AddHeader(lines, "X-Keth-Sender", envelope.from.player);
  AddHeader(lines, "X-Keth-Addressee", envelope.to.player);
  AddHeader(lines, "X-Keth-Format", kEnvelopeFormat);
  lines.push_back("");
  for (const std::string& line : ReadableBody(facts, envelope)) lines.push_back(line);
  for (const std::string& line : EncodeGameBlock(envelope.gameText)) lines.push_back(line);
  std::string message;
  for (const std::string& line : lines) message += line + "\n";
  return message;
}

// The header fields are filled before any check, so a refused message still tells who sent it and
// when. The game text is set only when all checks pass.
ParsedMessage ParseMessage(const std::string& text) {
  ParsedMessage message;
  const std::vector<std::string> lines = MailTextLines(text);
  const std::size_t body = ReadHeaders(lines, message.headers);
  message.gameHeader = Header(message, "x-keth-game");
  Envelope& envelope = message.envelope;
  envelope.from = {Header(message, "x-keth-sender"), AddressOf(Header(message, "from"))};
  envelope.to = {Header(message, "x-keth-addressee"), AddressOf(Header(message, "to"))};
  envelope.date = Header(message, "date");
  envelope.messageId = Header(message, "message-id");
  envelope.inReplyTo = Header(message, "in-reply-to");
  if (!message.headers.count("x-keth-game")) {
    message.error = "it is not a game message (it has no " + std::string(kGameHeader) + " header)";
    return message;
  }
  const DecodedBlock block = DecodeGameBlock(
      std::vector<std::string>(lines.begin() + static_cast<long>(body), lines.end()));
  // The first reason that applies is the one reported. Damage is kept apart from error: a block
  // that decodes but is damaged still gives ok() and its text, so a caller must look at `damage`
  // too.
  if (!block.found) {
    message.error = "it holds no game message block: it was cut or is no game message";
  } else if (!block.ok()) {
    message.error = block.error;
  } else if (envelope.messageId.empty()) {
    message.error = "it has no Message-ID header";
  } else {
    envelope.gameText = block.text;
    message.damage = block.damage;
  }
  return message;
}

std::string MailDate(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  // The names are spelled out here because strftime would take them from the locale, while mail
  // dates use the English ones.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Seconds become minutes, and the sign is printed apart from the absolute value: -12600 gives
  // -210 and so "-0330". This way an offset of less than an hour keeps its minus sign.
  const long offset = local.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

// The stamp is in UTC, unlike MailDate, and counts whole seconds; the two random numbers, 16 hex
// digits together, tell apart identifiers made in the same second. The domain ends in .invalid, a
// name reserved never to exist, so the identifier cannot be taken for a real host's.
std::string NewMessageId(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  std::random_device random;
  char unique[40];
  std::snprintf(unique, sizeof unique, "%08x%08x", static_cast<unsigned>(random()),
                static_cast<unsigned>(random()));
  return std::string("<keth.") + stamp + "." + unique + "@keth-mail.invalid>";
}

}  // namespace keth::mail
