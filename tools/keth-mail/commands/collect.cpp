// Filing arrivals: refused ones into KETH/MAIL/rejected with their reason, true copies of
// messages already archived dropped with a notice, the rest into the game archive.
#include "commands/collect.h"

#include <ctime>
#include <map>

#include "check/arrival_check.h"
#include "games/game_record.h"
#include "games/game_state.h"
#include "message/game_facts.h"
#include "message/message_body.h"
#include "store/safe_files.h"
#include "transport/transport_kinds.h"

namespace keth::mail {

namespace {

// Why the headers of an undamaged message tell another story than its game text; "".
// (A damaged text is refused later, with the damage named, by the check.)
std::string Disagreement(const ParsedMessage& message) {
  if (!message.damage.empty()) return "";
  const std::string& text = message.envelope.gameText;
  const MessageFacts facts = ReadMessageFacts(text);
  auto header = [&](const char* name) {
    const auto found = message.headers.find(name);
    return found == message.headers.end() ? std::optional<std::string>() : found->second;
  };
  auto trimmed = [](const std::string& t) {
    const std::size_t first = t.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : t.substr(first, t.find_last_not_of(' ') - first + 1);
  };
  if (trimmed(message.gameHeader) != trimmed(GameHeaderOf(text))) {
    return "its header names the game " + Printable(message.gameHeader) + ", its game text " +
           GameHeaderOf(text);
  }
  const std::optional<std::string> move = header("x-keth-move");
  if (move && *move != Printable(facts.moveCounter))
    return "its header says move " + Printable(*move) + ", its game text move " +
           Printable(facts.moveCounter);
  const std::optional<std::string> status = header("x-keth-status");
  if (status && *status != Printable(StatusText(facts)))
    return "its header says status " + Printable(*status) + ", its game text status " +
           Printable(StatusText(facts));
  return "";
}

// Why an arrival is not taken as a message for this station; "" when it is.
std::string RefusalOf(const ParsedMessage& message, const std::string& localUser) {
  if (!message.ok()) return message.error;
  const std::string& addressee = message.envelope.to.player;
  if (addressee != localUser) {
    return "it is addressed to " +
           (addressee.empty() ? std::string("nobody") : Printable(addressee)) + ", not to " +
           localUser + ", who sits at this station";
  }
  return Disagreement(message);
}

// Files the arrivals of one check, knowing the archive as it grows.
class Filer {
 public:
  explicit Filer(MailContext& context)
      : context_(context),
        user_(context.station.LocalUser()),
        outbox_(context.outbox.Entries()),
        index_(IndexArchive(context.archive.LoadAll())) {
    for (std::size_t i = 0; i < index_.size(); ++i) byId_.emplace(index_[i].messageId, i);
  }

  // Says how many copies went without a notice of their own.
  void Finish() {
    if (dropped_ > kCopiesTold) {
      context_.out << "Dropped " << dropped_ - kCopiesTold
                   << " more copies of messages that are in the archive already.\n";
    }
  }

  void File(const std::string& transportName, Transport& transport, const Arrival& arrival) {
    const ParsedMessage message = ParseMessage(arrival.text);
    std::string why = RefusalOf(message, user_);
    if (why.empty()) why = Place(transportName, arrival, message);
    if (!why.empty()) SetAside(transportName, arrival, why);
    transport.Remove(arrival);
  }

 private:
  // Archives the message, or drops it as a true copy; returns why it is refused instead.
  std::string Place(const std::string& transportName, const Arrival& arrival,
                    const ParsedMessage& message) {
    const std::string key = GameKeyFor(index_, message);
    const std::string why = Obstacle(key, message);
    if (why == kCopy) return "";
    if (!why.empty()) return why;
    const std::string described = Described(key, message);
    ArchiveEntry entry;
    entry.direction = Direction::Received;
    entry.time = LocalTimeText(std::time(nullptr));
    entry.transport = transportName;
    entry.handle = arrival.handle;
    entry.note = note_;
    entry.message = arrival.text;
    entry.number = context_.archive.Add(key, entry);
    context_.out << "Received " << described << " from "
                 << Printable(message.envelope.from.player) << " (game " << key << ").\n";
    byId_.emplace(message.envelope.messageId, index_.size());
    index_.push_back(IndexedEntry{key, entry.number, entry.direction, message.envelope.messageId,
                                  message.gameHeader, message.envelope.gameText,
                                  !message.damage.empty()});
    return "";
  }

  // Why the message may not go into the game `key`: "" when it may, kCopy when it is a
  // true copy of an archived message (dropped with a notice).
  std::string Obstacle(const std::string& key, const ParsedMessage& message) {
    note_.clear();
    const auto same = byId_.equal_range(message.envelope.messageId);
    for (auto it = same.first; it != same.second; ++it) {
      const IndexedEntry& entry = index_[it->second];
      if (entry.gameText == message.envelope.gameText && entry.damaged == !message.damage.empty())
        return Dropped(entry, message);
    }
    std::string clash;
    for (auto it = same.first; it != same.second; ++it) {
      const std::string why = AgainstSameId(key, index_[it->second], message);
      if (why == kNew) return "";  // it takes the place of a refused one
      if (clash.empty()) clash = why;
    }
    if (!clash.empty()) return clash;
    for (const IndexedEntry& entry : index_) {
      if (entry.key == key && entry.direction == Direction::Received && !entry.damaged &&
          message.damage.empty() && entry.gameText == message.envelope.gameText)
        return Dropped(entry, message);
    }
    if (!HasGame(key)) return AgainstNewGame(message);
    return AgainstWaiting(key, message);
  }

  // An archived entry with the message's Message-ID and another text: the message
  // replaces it (kNew) only when it passes the check where the archived one failed.
  std::string AgainstSameId(const std::string& key, const IndexedEntry& entry,
                            const ParsedMessage& message) {
    const std::string clash = "it carries the Message-ID of entry " + std::to_string(entry.number) +
                              " of the game " + entry.key + " with another text";
    if (entry.direction != Direction::Received || entry.key != key) return clash;
    const GameState state = StateNow(entry.key);
    if (state.waiting != entry.number || state.waitingPasses) return clash;
    if (!Verdict(entry.key, message).passes()) return clash + ", and it fails the check too";
    note_ = "the same message as entry " + std::to_string(entry.number) +
            ", which failed the check: this one passes";
    return kNew;
  }

  std::string AgainstNewGame(const ParsedMessage& message) {
    const ArrivalVerdict verdict = CheckArrival(std::nullopt, message, user_);
    if (verdict.passes()) return "";
    return "it would start a new game, but " + verdict.problems.front();
  }

  // A message that fails the check joins a game only when nothing waits in it: never
  // beside one that passes, and a move has at most one that fails (a flood of forgeries
  // goes to the rejected folder, not into the game).
  std::string AgainstWaiting(const std::string& key, const ParsedMessage& message) {
    const GameState state = StateNow(key);
    if (state.waiting == 0) return "";
    const ArrivalVerdict verdict = Verdict(key, message);
    if (verdict.passes()) return "";
    return "entry " + std::to_string(state.waiting) + " of the game " + key +
           (state.waitingPasses ? ", which passes the check," : ", which fails the check too,") +
           " waits already; this one fails it: " + verdict.problems.front();
  }

  // A true copy goes with a notice; past the first few (a flood of copies), silently, and
  // the end of the check says how many more.
  std::string Dropped(const IndexedEntry& entry, const ParsedMessage& message) {
    if (++dropped_ <= kCopiesTold) {
      context_.out << "Dropped a copy of " << Described(entry.key, message) << " from "
                   << Printable(message.envelope.from.player)
                   << ": it is in the archive already (game " << entry.key << ", entry "
                   << entry.number << ").\n";
    }
    return kCopy;
  }

  // What the message did in the game `key`, every hop of its move, as players count moves.
  std::string Described(const std::string& key, const ParsedMessage& message) const {
    return ReceivedDescription(context_.archive.Load(key), outbox_, message);
  }

  bool HasGame(const std::string& key) const {
    for (const IndexedEntry& entry : index_)
      if (entry.key == key) return true;
    for (const OutboxEntry& entry : outbox_)
      if (entry.game == key) return true;
    return false;
  }

  GameState StateNow(const std::string& key) const {
    return StateOf(context_.archive.Load(key), outbox_, user_);
  }

  ArrivalVerdict Verdict(const std::string& key, const ParsedMessage& message) const {
    return CheckArrival(LastSentText(context_.archive.Load(key), outbox_), message, user_);
  }

  void SetAside(const std::string& transport, const Arrival& arrival, const std::string& why) {
    RejectedEntry entry;
    entry.time = LocalTimeText(std::time(nullptr));
    entry.transport = transport;
    entry.handle = arrival.handle;
    entry.reason = why;
    entry.message = arrival.text;
    const std::filesystem::path file = context_.rejected.Add(entry);
    context_.err << "keth-mail: refused " << arrival.handle << " from " << transport << ": " << why
                 << "; it is kept in " << file.string() << "\n";
  }

  static constexpr long kCopiesTold = 10;
  static constexpr const char* kCopy = "\x01copy";
  static constexpr const char* kNew = "\x01new";

  MailContext& context_;
  const std::string user_;
  const std::vector<OutboxEntry> outbox_;
  ArchiveIndex index_;
  std::multimap<std::string, std::size_t> byId_;  // Message-ID -> index_ position
  std::string note_;  // for the archive entry of the message being placed
  long dropped_ = 0;  // true copies dropped
};

}  // namespace

ArchiveIndex IndexArchive(const std::vector<ArchivedGame>& games) {
  ArchiveIndex index;
  for (const ArchivedGame& game : games) {
    for (const ArchiveEntry& entry : game.entries) {
      if (entry.direction == Direction::Shown) continue;
      const ParsedMessage message = MessageOf(entry);
      index.push_back(IndexedEntry{game.key, entry.number, entry.direction,
                                   message.envelope.messageId, message.gameHeader,
                                   message.envelope.gameText, !message.damage.empty()});
    }
  }
  return index;
}

std::string GameKeyFor(const ArchiveIndex& index, const ParsedMessage& message) {
  const std::string& answers = message.envelope.inReplyTo;
  if (!answers.empty()) {
    for (const IndexedEntry& entry : index) {
      if (entry.direction == Direction::Sent && entry.messageId == answers) return entry.key;
    }
  }
  return GameKeyOf(ReadMessageFacts(message.envelope.gameText));
}

bool CollectArrivals(MailContext& context) {
  Filer filer(context);
  bool allRead = true;
  for (const TransportSettings& settings : context.settings.transports) {
    try {
      std::unique_ptr<Transport> transport = OpenTransport(settings);
      transport->RemoveLeftovers(context.started);
      const auto progress = [&](const std::string& line) { context.out << line << "\n"; };
      transport->Collect(progress, [&](const Arrival& arrival) {
        filer.File(settings.name, *transport, arrival);
      });
    } catch (const TransportError& failure) {
      context.err << "keth-mail: " << settings.name << ": " << failure.what() << "\n";
      allRead = false;
    }
  }
  filer.Finish();
  return allRead;
}

}  // namespace keth::mail
