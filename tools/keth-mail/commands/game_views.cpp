// The commands that look at games: collecting and listing them, showing one game's
// messages and board, and exporting games.
#include <algorithm>

#include "check/arrival_check.h"
#include "check/move_check.h"
#include "commands/collect.h"
#include "commands/delivery.h"
#include "commands/game_commands.h"
#include "commands/station_games.h"
#include "games/game_record.h"
#include "games/game_state.h"
#include "games/pdn.h"
#include "message/message_body.h"
#include "message/move_words.h"
#include "message/received_message.h"
#include "message/text_board.h"
#include "players/config_checks.h"
#include "rules/rules.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace {

using cfg::Refusal;

// Fills up with blanks but never cuts: "ab" at width 4 gets two blanks, while a text longer than
// the width comes back whole and pushes the rest of its line to the right.
std::string Padded(const std::string& text, std::size_t width) {
  std::string padded = text;
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

// What the check says of the message that waits in the game; "" when it passes.
std::string CheckNote(MailContext& context, const GameState& state) {
  // Games in any other phase are not checked, which also spares them a second load from the
  // archive.
  if (state.phase != Phase::OurMove) return "";
  const ArchivedGame game = context.archive.Load(state.key);
  for (const ArchiveEntry& entry : game.entries) {
    if (entry.number != state.waiting) continue;
    // The same comparison that PlayGame makes before it starts the game, so the list warns of a
    // message that play would refuse.
    const ArrivalVerdict verdict = CheckArrival(LastSentText(game, context.outbox.Entries()),
                                                MessageOf(entry), state.localUser);
    // Only the first problem fits under the game's line; play lists them all.
    if (!verdict.passes()) return verdict.problems.front();
  }
  return "";
}

// "Black's move 4", as players count the ply the message made.
std::string MoveLabel(const MessageFacts& facts) {
  // A ply above 0 is turned into side and move number. Otherwise the counter is printed as it
  // stands in the message, through Printable because it is text from outside.
  const int ply = PlyOf(facts);
  return ply > 0 ? SideWords(ply) + " " + MoveNumberWords(ply)
                 : "move " + Printable(facts.moveCounter);
}

// What the message did, in the game's square names with standard notation after them.
std::string MoveSquares(const MessageFacts& facts, const MoveTold& move) {
  // Unknown comes first because such a move has no squares worth printing. The standard notation
  // is left out, brackets and all, when StandardMoveText gives nothing.
  if (move.kind == MoveTold::Kind::Unknown) return "(does not follow by a legal move)";
  const std::string standard = StandardMoveText(move.squares);
  const std::string squares = move.squares + (standard.empty() ? "" : " (" + standard + ")");
  // A resignation may come with or without a move before it: without squares the text is just
  // "resigns", with them the squares are followed by ", resigns".
  if (move.kind == MoveTold::Kind::Resignation)
    return move.squares.empty() ? "resigns" : squares + ", resigns";
  // Whether the move took the last piece is decided by KindOf from the facts and the move
  // together, not by `move.kind` alone.
  return squares + (KindOf(facts, move) == MoveTold::Kind::LastPiece ? ", wins" : "");
}

// `message` points into the vector given to Worked, so that vector must stay alive and unchanged
// for as long as these are used; the facts and the move are held by value.
struct ShownMessage {
  const GameMessage* message;
  MessageFacts facts;
  MoveTold move;
};

// The messages with the move each made after the one before it.
std::vector<ShownMessage> Worked(const std::vector<GameMessage>& messages) {
  // Each move is worked out from two texts, that of the last message that counted and the
  // message's own. The first message has none before it, hence the optional. If A counts, B is set
  // aside and C counts, then C is compared with A.
  std::vector<ShownMessage> shown;
  std::optional<std::string> before;
  for (const GameMessage& message : messages) {
    shown.push_back({&message, ReadMessageFacts(message.text),
                     message.setAside ? MoveTold{} : MoveToldOf(before, message.text, message.sender)});
    if (message.setAside) continue;  // the move counts by the message that set it aside
    before = message.text;
  }
  return shown;
}

// Each message on a line of its own, its notes under it, in the order they were made.
void ShowMessages(MailContext& context, const std::vector<ShownMessage>& messages) {
  // The sender column is at least 8 wide and otherwise two more than the longest name, so a name
  // of 10 characters makes it 12. The width is taken from the Printable form, since that is what
  // gets printed.
  std::size_t senderWidth = 8;
  for (const ShownMessage& m : messages)
    senderWidth = std::max(senderWidth, Printable(m.message->sender).size() + 2);
  for (const ShownMessage& m : messages) {
    const GameMessage& message = *m.message;
    // A message whose number is 0 gets an empty number column of the same width, so the columns
    // after it still line up.
    context.out << "  " << Padded(message.number == 0 ? "" : std::to_string(message.number), 4)
                << Padded(message.where, 10) << Padded(message.time, 21)
                << Padded(MoveLabel(m.facts), 18) << Padded(Printable(message.sender), senderWidth)
                << (message.setAside ? "(set aside: another message of this move counts)"
                                     : MoveSquares(m.facts, m.move))
                << "\n";
    for (const MessageNote& note : NotesOf(message.text)) {
      const std::string head =
          "        note from " + Printable(note.from) + " to " + Printable(note.to) + ": ";
      // Only the first line of a note carries the head; the others are indented by as many blanks,
      // so the note's text forms one block.
      for (std::size_t i = 0; i < note.lines.size(); ++i)
        context.out << (i == 0 ? head : std::string(head.size(), ' ')) << Printable(note.lines[i])
                    << "\n";
    }
  }
}

// Draws the board held in one message's text. The grids are read from the message, while the
// viewer's seat comes from the state of the game.
void ShowBoard(MailContext& context, const GameState& state, const std::string& text,
               const std::string& after) {
  const MessageFacts facts = ReadMessageFacts(text);
  // Anyone not in seat 2, a user without a seat in the game included, sees the board from player
  // one's side.
  const int viewer = SeatOf(state.facts, state.localUser) == 2 ? 2 : 1;
  context.out << "\nThe board" << after << " as "
              << (state.localUser.empty() ? "player one" : state.localUser) << " sees it:\n\n";
  // TextBoard needs both seats: the one the grids were written from and the one they are to be
  // seen from. Empty lines get no indent, so no line ends in stray blanks.
  for (const std::string& line : TextBoard(facts.grids.PieceGrid, facts.grids.KingGrid,
                                           WrittenFromSeat(facts), viewer, facts.players))
    context.out << (line.empty() ? "" : "  ") << Printable(line) << "\n";
}

// The ply `--move` names: "N" the whole move N (White's too), "Nb" Black's move N, "Nw"
// White's; "0" the starting position. Refused when it is none of these.
int PlyNamed(const std::string& text) {
  // Plies count single moves, two to each numbered move, with Black's first. So "12b" gives 2 * 12
  // - 1 = 23, "12w" gives 24, and a plain "12" also gives 24, because the whole move ends with
  // White's.
  std::string digits = text;
  int side = 2;
  if (!digits.empty() && (digits.back() == 'b' || digits.back() == 'w')) {
    side = digits.back() == 'b' ? 1 : 2;
    digits.pop_back();
  }
  // At most six digits keeps both stoi and the doubling below well inside an int: 999999 gives
  // 1999998. A lone "b" or "w" fails as empty, and "0b" and "0w" are refused because the start
  // belongs to neither side.
  if (digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789") != std::string::npos || (digits == "0" && text != "0"))
    throw Refusal{
        "--move takes a move as players count them: 12 (the whole move 12), 12b "
        "(Black's move 12) or 12w (White's), or 0 (the start), not " +
        cfg::Quoted(text)};
  const int number = std::stoi(digits);
  return number == 0 ? 0 : 2 * number - (side == 1 ? 1 : 0);
}

// Refuses a ply beyond the latest message of the game.
void CheckReached(const GameState& state, const std::vector<ShownMessage>& messages, int ply) {
  // Messages set aside do not count towards how far the game has got. As `reached` starts at 0,
  // asking for ply 0, the starting position, passes even in a game without a counted move.
  int reached = 0;
  for (const ShownMessage& m : messages)
    if (!m.message->setAside) reached = std::max(reached, PlyOf(m.facts));
  if (ply <= reached) return;
  throw Refusal{"the game " + state.key + " has got as far as " +
                (reached == 0 ? std::string("no move")
                              : SideWords(reached) + " " + MoveNumberWords(reached)) +
                " (see keth-mail show " + state.key + ")"};
}

// The board after the ply: the latest message that got that far, or the starting position.
void ShowBoardAfter(MailContext& context, const GameState& state,
                    const std::vector<ShownMessage>& messages, int ply) {
  // Keeps the last message in the list whose ply is above 0 and not beyond the one asked for, so
  // an exact match is not needed: with counted plies 1, 2 and 4, asking for 3 finds the message of
  // ply 2.
  const ShownMessage* found = nullptr;
  for (const ShownMessage& m : messages) {
    if (!m.message->setAside && PlyOf(m.facts) <= ply && PlyOf(m.facts) > 0) found = &m;
  }
  // Also reached for a ply above 0 when no counted message lies at or before it. No message holds
  // the starting position, so it is built with InitBoard and drawn as written from seat 1.
  if (ply == 0 || found == nullptr) {
    BoardState start;
    InitBoard(start);
    context.out << "\nThe board at the start as "
                << (state.localUser.empty() ? "player one" : state.localUser) << " sees it:\n\n";
    const int viewer = SeatOf(state.facts, state.localUser) == 2 ? 2 : 1;
    for (const std::string& line :
         TextBoard(start.PieceGrid, start.KingGrid, 1, viewer, state.facts.players))
      context.out << (line.empty() ? "" : "  ") << Printable(line) << "\n";
    return;
  }
  const std::string squares = found->move.squares.empty() ? "" : " (" + found->move.squares + ")";
  // The heading names the move of the message found, which may be earlier than the one asked for.
  ShowBoard(context, state, found->message->text,
            " after " + MoveLabel(found->facts) + squares + ",");
}

// The latest move as players count it: "10 White's"; the counter as it stands when it is
// no number; "" before any message.
std::string LatestMove(const GameState& state) {
  // An empty text means that the game has no message to count from. Below, (ply + 1) / 2 gives
  // both plies of a move the same number: 19 and 20 both become 10, Black's and then White's.
  if (state.latestText.empty()) return "";
  const int ply = PlyOf(state.facts);
  if (ply <= 0) return Printable(state.facts.moveCounter);
  return std::to_string((ply + 1) / 2) + " " + SideWords(ply);
}

// The pointers refer to the caller's vector of states, which must outlive the choice.
struct ExportChoice {
  std::vector<const GameState*> games;
  std::string output;    // the file of --output; "" for none
  bool comments = true;  // false: --no-comments
};

// The games `args` name (one GAME or --all), the file of --output and --no-comments.
ExportChoice ExportedGames(const std::vector<GameState>& states,
                           const std::vector<std::string>& args) {
  const std::string usage = "usage: keth-mail export GAME|--all [--output FILE] [--no-comments]";
  ExportChoice choice;
  bool all = false;
  std::string name;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Each branch also tests that its option has not been given yet, so a repeated --all, --output
    // or --no-comments, or a second game name, falls through to the usage refusal.
    if (args[i] == "--all" && !all) {
      all = true;
    } else if (args[i] == "--output" && i + 1 < args.size() && choice.output.empty()) {
      // The word after --output is taken as the file name whatever it looks like, and the
      // increment keeps it from being read as an argument again.
      choice.output = args[++i];
    } else if (args[i] == "--no-comments" && choice.comments) {
      choice.comments = false;
    } else if (args[i].rfind("--", 0) != 0 && name.empty()) {
      name = args[i];
    } else {
      throw Refusal{usage};
    }
  }
  // True when both --all and a name were given, and when neither was; just one of them must be
  // there.
  if (all == !name.empty()) throw Refusal{usage};
  if (!all) {
    choice.games = {&NamedGame(states, name)};
    return choice;
  }
  for (const GameState& state : states) choice.games.push_back(&state);
  return choice;
}

}  // namespace

// Prints one line for each game, with its warnings beneath. All rows are built before the first is
// printed, because the column widths depend on the longest entry. CheckMail calls this too, after
// collecting.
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
  const std::vector<std::string> headings = {"GAME", "OPPONENT", "LAST MOVE", "TURN"};
  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> widths;
  // The widths start from the headings, so "GAME" begins at 6 and a column of short entries still
  // has room for its title.
  for (const std::string& heading : headings) widths.push_back(heading.size() + 2);
  for (const GameState& state : states) {
    rows.push_back({state.key, Printable(state.opponent), LatestMove(state), TurnText(state)});
    for (std::size_t c = 0; c < widths.size(); ++c)
      widths[c] = std::max(widths[c], rows.back()[c].size() + 2);
  }
  for (std::size_t c = 0; c < headings.size(); ++c) context.out << Padded(headings[c], widths[c]);
  context.out << "LAST ACTIVITY\n";
  // Row r was built from states[r], so one index serves both. The last activity stands outside the
  // padded columns because nothing follows it on the line.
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

// Sends what waits, then collects, then lists, so the list shows the games as they stand after
// both. The list is printed even when collecting failed, and that failure outweighs undelivered
// messages in the exit status.
int CheckMail(MailContext& context) {
  if (context.station.LocalUser().empty())
    throw Refusal{"this station has no local user yet: set it with keth-cfg user NAME"};
  const int waiting = DeliverOutbox(context);
  const bool read = CollectArrivals(context);
  ListGames(context);
  if (!read) return kExitFailed;
  return waiting == 0 ? kExitDone : kExitUndelivered;
}

// Shows the header of a game, its messages and one board: the latest, or the one after the move
// named by --move. Everything that can be refused, from the arguments to a move the game has not
// reached, is tested before the first line is printed.
int ShowGame(MailContext& context, const std::vector<std::string>& args) {
  const std::string usage = "usage: keth-mail show GAME [--move N]";
  std::optional<std::string> moveArg;
  std::vector<std::string> names;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--move" && i + 1 < args.size() && !moveArg) {
      moveArg = args[++i];
    } else if (args[i].rfind("--", 0) == 0 || !names.empty()) {
      throw Refusal{usage};
    } else {
      names.push_back(args[i]);
    }
  }
  if (names.size() != 1) throw Refusal{usage};
  // -1 stands for no --move. PlyNamed gives 0 for the starting position and higher numbers for
  // moves, so the tests below ask for 0 or more.
  const int ply = moveArg ? PlyNamed(*moveArg) : -1;
  const std::vector<OutboxEntry> outbox = context.outbox.Entries();
  const std::vector<GameState> states =
      GameStates(context.archive.LoadAll(), outbox, context.station.LocalUser());
  const GameState& state = NamedGame(states, names[0]);
  const std::vector<GameMessage> messages =
      GameMessages(context.archive.Load(state.key), outbox, state.localUser);
  // `worked` points into `messages`, which therefore has to stay in place until the board is
  // drawn.
  const std::vector<ShownMessage> worked = Worked(messages);
  if (ply >= 0) CheckReached(state, worked, ply);
  const MessageFacts& facts = state.facts;
  // The players are indexed by seat, 1 for Black and 2 for White.
  context.out << "Game " << state.key << ": " << Printable(facts.players[1])
              << " (player one, Black) v " << Printable(facts.players[2])
              << " (player two, White), by " << state.transport << "\n"
              << "Header lines: \"" << Printable(facts.header1) << "\", \""
              << Printable(facts.header2) << "\"\nNow: " << TurnText(state) << "\n";
  if (const std::string notice = NoLegalMoveNotice(state.latestText); !notice.empty())
    context.out << Printable(notice) << "\n";
  context.out << "\n";
  ShowMessages(context, worked);
  if (ply >= 0) {
    ShowBoardAfter(context, state, worked, ply);
  } else {
    ShowBoard(context, state, state.latestText, "");
  }
  return kExitDone;
}

// Gathers the text of all the chosen games first and writes it out in one go at the end, to the
// file or to the normal output.
int ExportGames(MailContext& context, const std::vector<std::string>& args) {
  const std::vector<OutboxEntry> outbox = context.outbox.Entries();
  const std::vector<GameState> states =
      GameStates(context.archive.LoadAll(), outbox, context.station.LocalUser());
  const ExportChoice choice = ExportedGames(states, args);
  const std::string& output = choice.output;
  std::string pdn;
  int written = 0, status = kExitDone;
  for (const GameState* state : choice.games) {
    const PdnExport exported = ExportGamePdn(
        PdnMessages(GameMessages(context.archive.Load(state->key), outbox, state->localUser)),
        choice.comments);
    // A game that cannot be exported is reported and passed over; the others are still written,
    // but the exit status stays at failed.
    if (!exported.ok) {
      context.err << "keth-mail: the game " << state->key
                  << " cannot be exported: " << exported.error << "\n";
      status = kExitFailed;
      continue;
    }
    // The newline goes in front of every game but the first written one, so a game passed over
    // leaves no gap.
    pdn += (written++ == 0 ? "" : "\n") + exported.pdn;
  }
  // With --output and not one game exported, neither branch is taken, and a file already there
  // under that name keeps its contents.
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
