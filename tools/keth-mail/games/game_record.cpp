// Listing a game's messages in order and naming the move of each through the move check.
#include "games/game_record.h"

#include "check/move_check.h"
#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "games/game_state.h"
#include "message/envelope.h"
#include "message/game_facts.h"
#include "message/move_words.h"

namespace keth::mail {

std::vector<GameMessage> GameMessages(const ArchivedGame& game,
                                      const std::vector<OutboxEntry>& outbox,
                                      const std::string& localUser) {
  const std::set<int> aside = SetAsideEntries(game, outbox, localUser);
  std::vector<GameMessage> messages;
  for (const ArchiveEntry& entry : game.entries) {
    if (entry.direction == Direction::Shown) continue;
    const ParsedMessage parsed = ParseMessage(entry.message);
    messages.push_back({DirectionName(entry.direction), entry.number, entry.time,
                        parsed.envelope.from.player, parsed.envelope.gameText,
                        aside.count(entry.number) > 0});
  }
  std::set<std::string> recorded;  // a reply being sent is recorded as sent already
  for (const ArchiveEntry& entry : game.entries) {
    if (entry.direction == Direction::Sent)
      recorded.insert(ParseMessage(entry.message).envelope.messageId);
  }
  for (const OutboxEntry& entry : outbox) {
    if (entry.game != game.key) continue;
    const ParsedMessage parsed = ParseMessage(entry.message);
    if (recorded.count(parsed.envelope.messageId) > 0) continue;
    messages.push_back(
        {"outbox", 0, entry.queued, parsed.envelope.from.player, parsed.envelope.gameText});
  }
  return messages;
}

MoveTold MoveToldOf(const std::optional<std::string>& before, const std::string& text,
                    const std::string& sender) {
  const std::string receiver = OpponentOf(ReadMessageFacts(text), sender);
  const MoveCheckResult check = CheckReceivedMove(before, text, receiver);
  MoveTold told;
  if (!check.ok || !check.move) return told;
  told.squares = check.move->text;
  switch (check.move->kind) {
    case MoveKind::Move:
      told.kind = MoveTold::Kind::Move;
      break;
    case MoveKind::Resignation:
      told.kind = MoveTold::Kind::Resignation;
      break;
    case MoveKind::LastPiece:
      told.kind = MoveTold::Kind::LastPiece;
      break;
  }
  return told;
}

std::string ReceivedDescription(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox,
                                const ParsedMessage& message) {
  const std::string& text = message.envelope.gameText;
  const std::string& sender = message.envelope.from.player;
  return MoveDescription(ReadMessageFacts(text),
                         MoveToldOf(LastSentText(game, outbox), text, sender), sender);
}

std::string ShownText(const std::optional<std::string>& lastSent, const std::string& text,
                      const std::string& localUser) {
  const MoveCheckResult check = CheckReceivedMove(lastSent, text, localUser);
  if (!check.ok || !check.move || check.move->kind != MoveKind::LastPiece) return text;
  std::vector<std::string> lines;
  const int count = SplitMessageLines(text, lines);
  const MessageView view(lines, count);
  const long at = FindSectionLine(view, MapSections(view), "LASTMOVE=");
  if (at == 0 || view.Line(at) != "LASTMOVE=") return text;
  std::size_t offset = 0;
  for (long line = 1; line < at; ++line) offset += view.Line(line).size() + 1;
  const std::string& digits = check.move->hopDigits;
  if (text.compare(offset, 10, "LASTMOVE=:") != 0 ||
      text.size() + digits.size() > static_cast<std::size_t>(kMessageTextWidth))
    return text;
  return text.substr(0, offset + 9) + digits + text.substr(offset + 9);
}

std::vector<PdnMessage> PdnMessages(const std::vector<GameMessage>& messages) {
  std::vector<PdnMessage> kept;
  for (const GameMessage& message : messages) {
    if (!message.setAside)
      kept.push_back({message.text, message.where != "received", message.time});
  }
  return kept;
}

}  // namespace keth::mail
