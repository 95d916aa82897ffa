// Listing a game's messages in order and naming the move of each through the move check.
#include "games/game_record.h"

#include "check/move_check.h"
#include "games/game_state.h"
#include "message/envelope.h"
#include "message/game_facts.h"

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

std::string MoveText(const std::optional<std::string>& before, const GameMessage& message) {
  const std::string receiver = OpponentOf(ReadMessageFacts(message.text), message.sender);
  const MoveCheckResult check = CheckReceivedMove(before, message.text, receiver);
  if (!check.ok || !check.move) return "";
  if (check.move->kind == MoveKind::Resignation && check.move->text.empty()) return "resigns";
  if (check.move->kind == MoveKind::Resignation) return check.move->text + ", resigns";
  return check.move->text;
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
