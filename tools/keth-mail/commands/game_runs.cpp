// The commands that start the game: a new game (the game's own dialogs choose opponent
// and transport) and the move on a received message; then the reply the run left goes
// into the outbox and out.
#include <ctime>

#include "check/arrival_check.h"
#include "commands/delivery.h"
#include "commands/game_commands.h"
#include "commands/game_runner.h"
#include "commands/setup_commands.h"
#include "commands/station_games.h"
#include "exchange/exchange_records.h"
#include "games/game_record.h"
#include "games/game_state.h"
#include "machine/texts.h"
#include "message/message_body.h"
#include "players/config_checks.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace {

using cfg::Refusal;

// The header lines of every game keth-mail starts: they name the tool and its format.
constexpr const char* kHeaderLine1 = "KETH-MAIL";
constexpr const char* kHeaderLine2 = "FORMAT 1";

// Sets up the two exchange files for one run. The old KETH-OUT.DAT is removed after the new
// request is written, so whatever ReadOutbound finds after the run was left by that run and not by
// an earlier one.
void WriteInbound(MailContext& context, const Inbound& inbound) {
  WriteFileSafely(context.station.KethFile("KETH-IN.DAT"), InboundRecordBytes(inbound));
  RemoveFile(context.station.KethFile("KETH-OUT.DAT"));
}

// Runs the game on the station; false (with the reason reported) when it did not end
// normally.
bool RunTheGame(MailContext& context, const std::string& prefix, const std::string& after) {
  // Both failures, no game found and a game that ended badly, come back as false with one line on
  // the error stream. `after` is the caller's half of that line: what the failure means for the
  // game concerned.
  const std::optional<std::filesystem::path> game = GameBeside();
  if (!game) {
    context.err << "keth-mail: " << GameMissingWords() << "; " << after << "\n";
    return false;
  }
  const GameRun run = RunGame(*game, prefix, context.station.paths().drive);
  if (run.ok()) return true;
  context.err << "keth-mail: " << run.words << "; " << after << "\n";
  return false;
}

// Nothing comes back both when the file is missing and when it is shorter than a whole record, so
// callers treat a cut-off record like no record at all.
std::optional<Outbound> ReadOutbound(MailContext& context) {
  const std::optional<std::string> bytes =
      ReadFileIfThere(context.station.KethFile("KETH-OUT.DAT"));
  return bytes ? OutboundOf(*bytes) : std::nullopt;
}

// The order matters: the outbound record is removed only once QueueReply has returned, so if
// queueing throws, the move is still on the disk. Delivery comes last, and a transport that fails
// then changes the exit status but not the fact that the reply is queued.
int SendReply(MailContext& context, const Reply& reply) {
  QueueReply(context, reply);
  RemoveFile(context.station.KethFile("KETH-OUT.DAT"));
  return DeliverOutbox(context) == 0 ? kExitDone : kExitUndelivered;
}

// The transport a new game was set up for: the packet name the game wrote back, without
// the extension a BBS format adds.
std::string ChosenTransport(MailContext& context) {
  const std::string record =
      ReadFileIfThere(context.station.KethFile("KETH-IN.DAT")).value_or(std::string());
  const std::string packet = TrimRight(FieldText(record, kPacketName));
  // Without a dot, find gives npos and substr keeps the whole name; "NAME.EXT" becomes "NAME".
  return packet.substr(0, packet.find('.'));
}

// The game to play: the one named, else the one that has waited longest; nullptr when no
// game waits.
const GameState* ChosenGame(const std::vector<GameState>& states,
                            const std::vector<std::string>& names) {
  // The result points at a state and is no copy, so the caller has to keep `states` alive while it
  // uses it. No waiting game is an ordinary outcome here (nullptr), but a game named by the user
  // that waits for nothing is refused below.
  if (names.empty()) return OldestWaiting(states);
  const GameState* state = &NamedGame(states, names[0]);
  if (state->waiting == 0) {
    throw Refusal{"the game " + state->key + " waits for nothing from you: " + TurnText(*state)};
  }
  return state;
}

// The reference points into `game.entries`, so the ArchivedGame must outlive it. The throw covers
// an archive that changed between the load that worked out the waiting number and the load that
// fetched this game.
const ArchiveEntry& EntryNumbered(const ArchivedGame& game, int number) {
  for (const ArchiveEntry& entry : game.entries) {
    if (entry.number == number) return entry;
  }
  throw StationError("the entry " + std::to_string(number) + " of the game " + game.key +
                     " has gone from the archive");
}

// Reports what the check found; true when the game may be started with the message.
bool Checked(MailContext& context, const GameState& state, const ArrivalVerdict& verdict,
             bool anyway) {
  // A failed check stops the play unless `anyway` is set. The problems are listed in both cases,
  // on the normal output when the game goes on and on the error stream when it does not.
  if (verdict.passes()) return true;
  std::ostream& to = anyway ? context.out : context.err;
  to << (anyway ? "Played although it fails the check" : "keth-mail: the message is not played")
     << ": in the game " << state.key << " the message from " << state.opponent
     << " differs from what it must be:\n";
  for (const std::string& problem : verdict.problems) to << "  - " << problem << "\n";
  if (!anyway) {
    context.err << "Play it all the same with: keth-mail play " << state.key << " --anyway\n";
  }
  return anyway;
}

// Showing a message without answering it leaves nothing in the outbox, so the archive gets an
// entry of its own that says which message was seen. With entry 7 waiting, `shows` becomes "7" and
// the note "the game showed entry 7".
void RecordShown(MailContext& context, const GameState& state) {
  ArchiveEntry shown;
  shown.direction = Direction::Shown;
  shown.time = LocalTimeText(std::time(nullptr));
  shown.shows = std::to_string(state.waiting);
  shown.note = "the game showed entry " + shown.shows;
  context.archive.Add(state.key, shown);
  // The game is loaded again and its state worked out anew, because `state` dates from before the
  // entry was added and would still give the old turn.
  context.out << "The game " << state.key << " is "
              << TurnText(StateOf(context.archive.Load(state.key), context.outbox.Entries(),
                                  state.localUser))
              << ".\n";
}

// ReadPlayOptions puts at most one name here; a vector lets ChosenGame tell "none named" by its
// being empty.
struct PlayOptions {
  std::vector<std::string> names;  // the game named, if any
  bool anyway = false;
};

// Reading starts at index 1, past the first word. An unknown option and a second game name end in
// the same refusal, while a repeated --anyway does no harm.
PlayOptions ReadPlayOptions(const std::vector<std::string>& args) {
  PlayOptions options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--anyway") {
      options.anyway = true;
    } else if (args[i].rfind("--", 0) == 0 || !options.names.empty()) {
      throw Refusal{"usage: keth-mail play [GAME] [--anyway]"};
    } else {
      options.names.push_back(args[i]);
    }
  }
  return options;
}

// Sends what the run left in the outbound record as the answer to `entry`.
int SendTheMove(MailContext& context, const GameState& state, const ArchiveEntry& entry,
                const ParsedMessage& message, bool playedAnyway) {
  const std::optional<Outbound> outbound = ReadOutbound(context);
  // Only the statuses P and R count as a move. With any other status, or no record, nothing is
  // queued and the archive is left alone, so the received message goes on waiting and can be
  // played again.
  if (!outbound || (outbound->status != 'P' && outbound->status != 'R')) {
    context.out << "No move was made, so nothing was sent: the game " << state.key
                << " still waits for your move.\n";
    return kExitDone;
  }
  std::string note = "answers entry " + std::to_string(entry.number);
  if (playedAnyway) note += ", which was played although it failed the check";
  // The answer goes out by the transport the message came in on and carries that message's id,
  // which ties it to the entry it answers.
  return SendReply(context, Reply{state.key, entry.transport, outbound->addressee, outbound->text,
                                  message.envelope.messageId, note});
}

}  // namespace

// Starts a game whose opponent, transport and key are unknown until the run is over: they are read
// afterwards from the two records and the message text. The user and transport checks come first,
// so a station that is not set up is refused before the exchange files are touched.
int NewGame(MailContext& context) {
  if (context.station.LocalUser().empty())
    throw Refusal{"this station has no local user yet: set it with keth-cfg user NAME"};
  if (context.settings.transports.empty()) {
    throw Refusal{
        "no transport is set up yet: add one with keth-mail transport add NAME --path FOLDER "
        "--address ADDRESS"};
  }
  const std::string prefix = ArtworkPrefix(context);
  // A new game has no packet name yet, so that field is left empty. The sender and text fields
  // carry the header lines instead: "FORMAT 1" goes in as the sender and "KETH-MAIL" as the text.
  WriteInbound(context, Inbound{"", "NEW GAME", kHeaderLine2, kHeaderLine1, ""});
  if (!RunTheGame(context, prefix, "no game was started")) return kExitFailed;
  const std::optional<Outbound> outbound = ReadOutbound(context);
  if (!outbound || (outbound->status != 'P' && outbound->status != 'R')) {
    context.out << "No game was started: the game ended before the first move was made.\n";
    return kExitDone;
  }
  const MessageFacts facts = ReadMessageFacts(outbound->text);
  // Must be read after the run, since the request went out with an empty packet name and the game
  // fills it in.
  const std::string transport = ChosenTransport(context);
  context.out << "Started the game " << GameKeyOf(facts) << " against " << outbound->addressee
              << " by " << transport << ".\n";
  // The empty message id marks a message that answers no other.
  return SendReply(context, Reply{GameKeyOf(facts), transport, outbound->addressee, outbound->text,
                                  "", "the first move of the game"});
}

// Picks the game, finds the message that waits in it, checks that message against the last text
// sent, and only then writes the exchange files and starts the game. A message refused by the
// check therefore leaves KETH-IN.DAT and KETH-OUT.DAT as they were. The outbox is read once, so
// the states, the check and the shown text all rest on the same entries.
int PlayGame(MailContext& context, const std::vector<std::string>& args) {
  const PlayOptions options = ReadPlayOptions(args);
  const std::vector<OutboxEntry> outbox = context.outbox.Entries();
  const std::vector<GameState> states =
      GameStates(context.archive.LoadAll(), outbox, context.station.LocalUser());
  const GameState* chosen = ChosenGame(states, options.names);
  if (chosen == nullptr) {
    context.out << "No game waits for your move (keth-mail check collects new messages).\n";
    return kExitDone;
  }
  const GameState& state = *chosen;
  const ArchivedGame game = context.archive.Load(state.key);
  const ArchiveEntry& entry = EntryNumbered(game, state.waiting);
  const ParsedMessage message = MessageOf(entry);
  const ArrivalVerdict verdict = CheckArrival(LastSentText(game, outbox), message, state.localUser);
  if (!Checked(context, state, verdict, options.anyway)) return kExitCheckFailed;
  const std::string prefix = ArtworkPrefix(context);
  // The record gets the result of ShownText and not the received game text itself.
  const std::string shown =
      ShownText(LastSentText(game, outbox), message.envelope.gameText, state.localUser);
  WriteInbound(context,
               Inbound{entry.transport, kGameMessageKind, message.envelope.from.player, shown, ""});
  if (!RunTheGame(context, prefix, "the game " + state.key + " still waits, nothing was lost"))
    return kExitFailed;
  // In this phase the user only looks at the message, so the outbound record is not read and no
  // reply is sent.
  if (state.phase == Phase::OurLook) {
    RecordShown(context, state);
    return kExitDone;
  }
  // The last argument is true only when --anyway was given and the check did fail; an --anyway
  // that was not needed leaves no remark in the note.
  return SendTheMove(context, state, entry, message, options.anyway && !verdict.passes());
}

int SendOutbox(MailContext& context) {
  if (context.outbox.Entries().empty()) {
    context.out << "Nothing waits in the outbox.\n";
    return kExitDone;
  }
  // Anything but 0 from DeliverOutbox means that messages are still waiting, which gives the
  // command a status of its own.
  return DeliverOutbox(context) == 0 ? kExitDone : kExitUndelivered;
}

}  // namespace keth::mail
