// The subcommands of keth-engine (hub, perft, build-tables, bench), their options and
// the usage text; a bad command line exits with status 2.
#include "engine_tool.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "about/program_info.h"
#include "bitboard/perft.h"
#include "engine/endgame_check.h"
#include "engine/engine.h"
#include "engine/notation.h"
#include "engine/table_store.h"
#include "hub_session.h"

namespace keth::hub {

using bitboard::Position;
using bitboard::Rules;

namespace {

// Thrown by the option readers and the commands for a bad command line; RunEngineTool catches it,
// prints the message after "keth-engine: " and returns 2. It has no std::exception base, so a
// handler for that type would not see it.
struct Refusal {
  std::string message;
};

// The options of a command: "--name value" pairs and flags, then the plain words.
struct Options {
  std::vector<std::string> words;
  // Names keep their leading dashes, and a flag is stored with an empty value. Repeated options
  // are all kept, in the order given.
  std::vector<std::pair<std::string, std::string>> named;

  // The first match wins, so "--depth 5 --depth 9" gives 5.
  std::optional<std::string> Get(const std::string& name) const {
    for (const auto& [n, v] : named) {
      if (n == name) return v;
    }
    return std::nullopt;
  }
  // Only presence counts here, because the stored value of a flag is empty.
  bool Flag(const std::string& name) const { return Get(name).has_value(); }
};

// Sorts the arguments after the command name into words and options. Each command passes the names
// it accepts, so an option of another command is refused and not silently dropped.
Options ReadOptions(const std::vector<std::string>& args, const std::vector<std::string>& withValue,
                    const std::vector<std::string>& flags) {
  Options options;
  // args[0] is the command itself, so reading starts at 1; the caller must pass at least that one
  // element.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // argument begins with "--". A single dash does not count: "-3" becomes a word.
    if (arg.rfind("--", 0) != 0) {
      options.words.push_back(arg);
      continue;
    }
    if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      options.named.emplace_back(arg, "");
    } else if (std::find(withValue.begin(), withValue.end(), arg) != withValue.end()) {
      // The next argument is taken as the value whatever it looks like: "--position --divide"
      // makes "--divide" the position text, not a flag. Only the end of the list is refused.
      if (i + 1 >= args.size()) throw Refusal{arg + " needs a value"};
      options.named.emplace_back(arg, args[++i]);
    } else {
      throw Refusal{"unknown option " + arg + " for " + args[0]};
    }
  }
  return options;
}

// Accepts the text only if the number uses all of it and lies within low and high, both included.
// For "4x" the parse stops at the x, an empty text gives an error code, and a number too large for
// int gives one too; each ends in the same refusal.
int WholeNumber(const std::string& text, int low, int high, const std::string& what) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) {
    throw Refusal{what + " is a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high) + ", not \"" + text + "\""};
  }
  return value;
}

// The list is never empty, so callers may take front(). With bothAllowed false it holds exactly
// one entry, as the commands that work on a single position need; the table commands loop over it.
std::vector<Rules> RulesOption(const Options& options, bool bothAllowed) {
  const std::string rules = options.Get("--rules").value_or("keth");
  if (rules == "keth") return {Rules::Keth};
  if (rules == "english") return {Rules::English};
  if (rules == "both" && bothAllowed) return {Rules::Keth, Rules::English};
  throw Refusal{"--rules is keth or english" + std::string(bothAllowed ? " or both" : "") +
                ", not \"" + rules + "\""};
}

// The result can be an empty path, which BuildTables tests for before it touches a file.
std::filesystem::path TableFolder(const Options& options) {
  if (const auto folder = options.Get("--tables-dir")) return *folder;
  return engine::DefaultTableFolder();
}

// Without the option the start position is used; a text that cannot be read is refused and never
// replaced by the start position.
Position PositionOption(const Options& options) {
  const auto text = options.Get("--position");
  if (!text) return bitboard::StartPosition();
  const auto position = bitboard::ReadPositionText(*text);
  if (!position) throw Refusal{"--position \"" + *text + "\" is not a position (see --help)"};
  return *position;
}

// Seconds as a fraction. The steady clock keeps a change of the system time from distorting the
// measurement.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// All options are checked before the session starts, so a bad one ends with status 2 and nothing
// has been written to the protocol output.
int Hub(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  const Options options = ReadOptions(args, {"--tables-dir", "--table-pieces"}, {"--no-tables"});
  if (!options.words.empty()) throw Refusal{"hub takes no words, only options"};
  HubOptions hub;
  hub.tableFolder = TableFolder(options);
  hub.useTables = !options.Flag("--no-tables");
  // The default is turned into text so that it goes through the same range check as a value the
  // user typed.
  hub.tablePieces = WholeNumber(
      options.Get("--table-pieces").value_or(std::to_string(engine::kDefaultTablePieces)), 2,
      engine::EndgameTables::kMostPieces, "--table-pieces");
  return RunHubSession(in, out, err, hub);
}

int Perft(const std::vector<std::string>& args, std::ostream& out) {
  const Options options = ReadOptions(args, {"--rules", "--position"}, {"--divide"});
  if (options.words.size() != 1) throw Refusal{"perft needs one DEPTH"};
  // Depth 0 is allowed; it makes no use of --divide, as the test below shows.
  const int depth = WholeNumber(options.words[0], 0, 20, "DEPTH");
  const Rules rules = RulesOption(options, false).front();
  const Position position = PositionOption(options);
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t leaves = 0;
  // Dividing lists the leaves under each first move, and at depth 0 there is no first move, so the
  // plain count is used instead.
  if (options.Flag("--divide") && depth > 0) {
    for (const bitboard::DivideEntry& entry : bitboard::Divide(position, rules, depth)) {
      out << engine::PdnMoveText(entry.move) << " " << entry.leaves << "\n";
      // The entries are added up so that the closing line shows a total with --divide as well.
      leaves += entry.leaves;
    }
  } else {
    leaves = bitboard::Perft(position, rules, depth);
  }
  // With --divide the measured time includes writing the lines above.
  const double seconds = Since(start);
  char line[160];
  // The rate is leaves per second in millions: 3,000,000 leaves in 0.5 s show as 6.0. A measured
  // time of zero would divide by zero, so the rate is then given as 0.
  std::snprintf(line, sizeof line, "perft %d: %llu leaves in %.3f s (%.1f M leaves/s)\n", depth,
                static_cast<unsigned long long>(leaves), seconds,
                seconds > 0 ? static_cast<double>(leaves) / seconds / 1e6 : 0.0);
  out << line;
  return 0;
}

// Builds and saves one table file for each of the chosen rules. A failed save sets the status to 1
// but does not end the loop, so with "both" the second set is still built.
int BuildTables(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Options options = ReadOptions(args, {"--rules", "--pieces", "--tables-dir"}, {});
  if (!options.words.empty()) throw Refusal{"build-tables takes no words, only options"};
  const int pieces =
      WholeNumber(options.Get("--pieces").value_or(std::to_string(engine::kDefaultTablePieces)), 2,
                  engine::EndgameTables::kMostPieces, "--pieces");
  const std::filesystem::path folder = TableFolder(options);
  // With an empty folder the path below would be a bare file name in the current directory, so the
  // command stops here.
  if (folder.empty()) throw Refusal{"no data folder is known: give --tables-dir"};
  int status = 0;
  for (Rules rules : RulesOption(options, true)) {
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path file = folder / engine::TableFileName(rules, pieces);
    std::error_code error;
    // LoadOrBuildTables can load a saved file, so the old one has to go first for a real build.
    // The error_code form does not throw, and a file that was never there is no error.
    std::filesystem::remove(file, error);  // build afresh
    const engine::TableLoad load = engine::LoadOrBuildTables(
        folder, rules, pieces,
        [&](const std::string& line) { err << "keth-engine: " << line << "\n"; });
    char line[200];
    std::snprintf(line, sizeof line, "%s: %llu positions in %.1f s\n", load.note.c_str(),
                  static_cast<unsigned long long>(load.tables->PositionCount()), Since(start));
    out << line;
    // The line with the position count is printed before this, whether or not the save worked.
    if (!load.saved) status = 1;
  }
  return status;
}

// Reads saved tables and checks them, without ever building any. A file that cannot be read and a
// table with a problem both set status 1, and the remaining rules are still checked.
int CheckTables(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Options options = ReadOptions(args, {"--rules", "--pieces", "--tables-dir"}, {});
  if (!options.words.empty()) throw Refusal{"check-tables takes no words, only options"};
  const int pieces =
      WholeNumber(options.Get("--pieces").value_or(std::to_string(engine::kDefaultTablePieces)), 2,
                  engine::EndgameTables::kMostPieces, "--pieces");
  int status = 0;
  for (Rules rules : RulesOption(options, true)) {
    const std::filesystem::path file = TableFolder(options) / engine::TableFileName(rules, pieces);
    std::string note;
    // An empty result means the read failed; note then holds the text that is shown to the user.
    const auto tables = engine::ReadTables(file, rules, pieces, note);
    if (!tables) {
      err << "keth-engine: " << note << "\n";
      status = 1;
      continue;
    }
    // The clock starts after the file is read, so the time shown is that of the check alone.
    const auto start = std::chrono::steady_clock::now();
    const engine::TableCheck check = engine::CheckTables(*tables);
    char line[300];
    std::snprintf(line, sizeof line,
                  "%s: %llu positions, %llu won, %llu lost, %llu drawn, the longest win %d plies; "
                  "checked in %.1f s: %s\n",
                  file.string().c_str(), static_cast<unsigned long long>(check.positions),
                  static_cast<unsigned long long>(check.wins),
                  static_cast<unsigned long long>(check.losses),
                  static_cast<unsigned long long>(check.draws), check.longestWin, Since(start),
                  check.problem.empty() ? "consistent" : check.problem.c_str());
    out << line;
    // The same test picks the word "consistent" in the line above, so the printed verdict and the
    // exit status agree.
    if (!check.problem.empty()) status = 1;
  }
  return status;
}

// Runs one search on a new engine, limited by depth. No earlier positions are passed and this
// command sets no endgame tables.
int Bench(const std::vector<std::string>& args, std::ostream& out) {
  const Options options = ReadOptions(args, {"--rules", "--depth", "--position"}, {});
  if (!options.words.empty()) throw Refusal{"bench takes no words, only options"};
  const int depth = WholeNumber(options.Get("--depth").value_or("14"), 1, 40, "--depth");
  engine::Engine engine;
  engine.SetRules(RulesOption(options, false).front());
  engine::SearchLimits limits;
  limits.depth = depth;
  const engine::SearchResult result = engine.Think(PositionOption(options), {}, limits);
  char line[200];
  // The depth shown is the one the search reports, not the one asked for. The move text is a
  // temporary that lives until the end of this whole call, so its c_str() stays valid while the
  // line is formatted.
  std::snprintf(
      line, sizeof line, "depth %d: %s, score %d, %llu nodes in %.3f s (%.0f k nodes/s)\n",
      result.depth, result.hasMove ? engine::HubMoveText(result.best).c_str() : "no move",
      result.score, static_cast<unsigned long long>(result.nodes), result.seconds,
      result.seconds > 0 ? static_cast<double>(result.nodes) / result.seconds / 1000 : 0.0);
  out << line;
  return 0;
}

}  // namespace

// The ranges and defaults in this text are written by hand: the table pieces (2 to 5, default 4)
// and the bench depth 14 must be changed together with the constants and the literals in the
// commands.
std::string EngineUsageText() {
  return R"(Usage: keth-engine COMMAND [OPTIONS]

A draughts engine for the game Keth and for English draughts (checkers): 8 x 8 board,
men forward only, one-square kings, compulsory capture. Under Keth's rules a piece that
captures onto the far row ends its move there, a king too; under English rules a king
captures on.

Commands:
  hub [--tables-dir DIR] [--table-pieces N] [--no-tables]
        speaks the Hub protocol (version 2) on standard input and output, as draughts
        programs start an engine: "keth-engine hub"; it uses the endgame tables of up
        to N pieces (2 to 5, default 4)
  perft [--rules keth|english] [--position TEXT] [--divide] DEPTH
        counts the leaves of the move tree DEPTH moves deep
  build-tables [--rules keth|english|both] [--pieces N] [--tables-dir DIR]
        builds the endgame tables of up to N pieces (2 to 5, default 4) and saves them
  check-tables [--rules keth|english|both] [--pieces N] [--tables-dir DIR]
        reads the saved tables and checks that every position's value is the one its
        moves give
  bench [--rules keth|english] [--position TEXT] [--depth N]
        searches a position to depth N (default 14) and shows the nodes a second
  --help        this text
  --version     the program's name and version

A position TEXT is the side to move, B or W, then squares 1 to 32 in English numbering,
each b or w (a man), B or W (a king) or e (empty); Black starts on 1-12 and moves first:
Bbbbbbbbbbbbbeeeeeeeewwwwwwwwwwww.

The endgame tables are kept in DIR, else $XDG_DATA_HOME/keth/engine, else
~/.local/share/keth/engine, and built there the first time they are needed.

Environment:
  XDG_DATA_HOME    the tables are kept in $XDG_DATA_HOME/keth/engine
  HOME             ... or, without XDG_DATA_HOME, in ~/.local/share/keth/engine

Exit status: 0 done, 1 the tables could not be saved (or read, or are not consistent),
2 a bad command line.

)" + ManualPageLine("keth-engine", 1) +
         "\n";
}

// Picks the command by the first argument alone and turns every Refusal into a message with status
// 2. Since --help is looked for only there, "perft --help" is refused as an unknown option.
int RunEngineTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  if (args.empty()) {
    // A call without arguments is a bad command line, so the usage goes to the error stream;
    // --help writes the same text to the normal output.
    err << EngineUsageText();
    return 2;
  }
  try {
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
      out << EngineUsageText();
      return 0;
    }
    if (command == "--version") {
      out << VersionText("keth-engine") << "\n";
      return 0;
    }
    if (command == "hub") return Hub(args, in, out, err);
    if (command == "perft") return Perft(args, out);
    if (command == "build-tables") return BuildTables(args, out, err);
    if (command == "check-tables") return CheckTables(args, out, err);
    if (command == "bench") return Bench(args, out);
    // Thrown inside the try block, so it takes the same way out as the refusals of the commands.
    throw Refusal{"unknown command \"" + command + "\" (see --help)"};
  } catch (const Refusal& refusal) {
    err << "keth-engine: " << refusal.message << "\n";
    return 2;
  }
}

}  // namespace keth::hub
