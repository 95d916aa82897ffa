// The commands that look at games: collecting and listing them, showing one game's
// messages and board, and exporting games.
#include <algorithm>

#include "check/arrival_check.h"
#include "check/move_check.h"
#include "commands/collect.h"
#include "commands/delivery.h"
#include "commands/game_commands.h"
#include "games/game_record.h"
#include "games/game_state.h"
#include "message/message_body.h"
#include "message/received_message.h"
#include "message/text_board.h"
#include "players/config_checks.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace {

using cfg::Refusal;

std::string Padded(const std::string& text, std::size_t width) {
  std::string padded = text;
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

// What the check says of the message that waits in the game; "" when it passes.
std::string CheckNote(MailContext& context, const GameState& state) {
  if (state.phase != Phase::OurMove) return "";
  const ArchivedGame game = context.archive.Load(state.key);
  for (const ArchiveEntry& entry : game.entries) {
    if (entry.number != state.waiting) continue;
    const ArrivalVerdict verdict = CheckArrival(LastSentText(game, context.outbox.Entries()),
                                                MessageOf(entry), state.localUser);
    if (!verdict.passes()) return verdict.problems.front();
  }
  return "";
}

std::string MessageLine(const GameMessage& message, const std::string& move) {
  const MessageFacts facts = ReadMessageFacts(message.text);
  return Padded(message.number == 0 ? "" : std::to_string(message.number), 4) +
         Padded(message.where, 10) + message.time + "  move " +
         Padded(Printable(facts.moveCounter), 4) + Padded(Printable(StatusText(facts)), 2) +
         Padded(Printable(message.sender), 12) + " " +
         (move.empty() ? "(does not follow by a legal move)" : move);
}

void ShowMessages(MailContext& context, const std::vector<GameMessage>& messages) {
  std::optional<std::string> before;
  for (const GameMessage& message : messages) {
    if (message.setAside) {
      context.out << "  "
                  << MessageLine(message, "(set aside: another message of this move counts)")
                  << "\n";
      continue;
    }
    context.out << "  " << MessageLine(message, MoveText(before, message)) << "\n";
    before = message.text;
  }
}

void ShowBoard(MailContext& context, const GameState& state) {
  const int viewer = SeatOf(state.facts, state.localUser) == 2 ? 2 : 1;
  const int heldFor = WrittenFromSeat(ReadMessageFacts(state.latestText));
  context.out << "\nThe board as " << (state.localUser.empty() ? "player one" : state.localUser)
              << " sees it:\n\n";
  for (const std::string& line : TextBoard(state.facts.grids.PieceGrid, state.facts.grids.KingGrid,
                                           heldFor, viewer, state.facts.players))
    context.out << (line.empty() ? "" : "  ") << Printable(line) << "\n";
}

const GameState& NamedGame(const std::vector<GameState>& states, const std::string& name) {
  std::string error;
  const GameState* state = ChooseGame(states, name, error);
  if (state == nullptr) throw Refusal{error};
  return *state;
}

// The games `args` name: one GAME or --all, and the file of --output ("" for none).
std::vector<const GameState*> ExportedGames(const std::vector<GameState>& states,
                                            const std::vector<std::string>& args,
                                            std::string& output) {
  std::vector<const GameState*> games;
  bool all = false;
  std::string name;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--all" && !all) {
      all = true;
    } else if (args[i] == "--output" && i + 1 < args.size() && output.empty()) {
      output = args[++i];
    } else if (args[i].rfind("--", 0) != 0 && name.empty()) {
      name = args[i];
    } else {
      throw Refusal{"usage: keth-mail export GAME|--all [--output FILE]"};
    }
  }
  if (all == !name.empty()) throw Refusal{"usage: keth-mail export GAME|--all [--output FILE]"};
  if (!all) return {&NamedGame(states, name)};
  for (const GameState& state : states) games.push_back(&state);
  return games;
}

}  // namespace

int ListGames(MailContext& context) {
  const std::string user = context.station.LocalUser();
  const std::vector<GameState> states =
      GameStates(context.archive.LoadAll(), context.outbox.Entries(), user);
  if (states.empty()) {
    context.out << "No games yet. Start one with keth-mail new; keth-mail check collects the "
                   "games others start with you.\n";
    return kExitDone;
  }
  // Every column is as wide as its longest entry and two blanks more, so no entry runs
  // into the next one, whatever the names and texts.
  const std::vector<std::string> headings = {"GAME", "OPPONENT", "MOVES", "TURN"};
  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> widths;
  for (const std::string& heading : headings) widths.push_back(heading.size() + 2);
  for (const GameState& state : states) {
    rows.push_back({state.key, Printable(state.opponent), Printable(state.facts.moveCounter),
                    TurnText(state)});
    for (std::size_t c = 0; c < widths.size(); ++c)
      widths[c] = std::max(widths[c], rows.back()[c].size() + 2);
  }
  for (std::size_t c = 0; c < headings.size(); ++c) context.out << Padded(headings[c], widths[c]);
  context.out << "LAST ACTIVITY\n";
  for (std::size_t r = 0; r < states.size(); ++r) {
    const GameState& state = states[r];
    for (std::size_t c = 0; c < widths.size(); ++c) context.out << Padded(rows[r][c], widths[c]);
    context.out << state.lastActivity << "\n";
    if (const std::string note = CheckNote(context, state); !note.empty())
      context.out << "    the message fails the check: " << note << "\n";
    if (const std::string notice = NoLegalMoveNotice(state.latestText); !notice.empty())
      context.out << "    " << Printable(notice) << "\n";
  }
  return kExitDone;
}

int CheckMail(MailContext& context) {
  if (context.station.LocalUser().empty())
    throw Refusal{"this station has no local user yet: set it with keth-cfg user NAME"};
  const int waiting = DeliverOutbox(context);
  const bool read = CollectArrivals(context);
  ListGames(context);
  if (!read) return kExitFailed;
  return waiting == 0 ? kExitDone : kExitUndelivered;
}

int ShowGame(MailContext& context, const std::vector<std::string>& args) {
  if (args.size() != 2) throw Refusal{"usage: keth-mail show GAME"};
  const std::vector<OutboxEntry> outbox = context.outbox.Entries();
  const std::vector<GameState> states =
      GameStates(context.archive.LoadAll(), outbox, context.station.LocalUser());
  const GameState& state = NamedGame(states, args[1]);
  const MessageFacts& facts = state.facts;
  context.out << "Game " << state.key << ": " << Printable(facts.players[1]) << " (player one) v "
              << Printable(facts.players[2]) << " (player two), by " << state.transport << "\n"
              << "Header lines: \"" << Printable(facts.header1) << "\", \""
              << Printable(facts.header2) << "\"\nNow: " << TurnText(state) << "\n";
  if (const std::string notice = NoLegalMoveNotice(state.latestText); !notice.empty())
    context.out << Printable(notice) << "\n";
  context.out << "\n";
  ShowMessages(context, GameMessages(context.archive.Load(state.key), outbox, state.localUser));
  ShowBoard(context, state);
  return kExitDone;
}

int ExportGames(MailContext& context, const std::vector<std::string>& args) {
  const std::vector<OutboxEntry> outbox = context.outbox.Entries();
  const std::vector<GameState> states =
      GameStates(context.archive.LoadAll(), outbox, context.station.LocalUser());
  std::string output;
  const std::vector<const GameState*> games = ExportedGames(states, args, output);
  std::string pdn;
  int written = 0, status = kExitDone;
  for (const GameState* state : games) {
    const PdnExport exported = ExportGamePdn(
        PdnMessages(GameMessages(context.archive.Load(state->key), outbox, state->localUser)));
    if (!exported.ok) {
      context.err << "keth-mail: the game " << state->key
                  << " cannot be exported: " << exported.error << "\n";
      status = kExitFailed;
      continue;
    }
    pdn += (written++ == 0 ? "" : "\n") + exported.pdn;
  }
  if (output.empty()) {
    context.out << pdn;
  } else if (written > 0) {
    WriteFileSafely(output, pdn, 0644);  // the user's own file, to share
    context.out << "Wrote " << written << (written == 1 ? " game" : " games") << " to " << output
                << ".\n";
  }
  return status;
}

}  // namespace keth::mail
