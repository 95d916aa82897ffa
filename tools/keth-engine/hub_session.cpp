// The Hub commands; those it does not know are ignored, as the protocol asks, and one it
// knows but cannot carry out is answered "error message=...".
#include "hub_session.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "engine/notation.h"
#include "engine/table_store.h"
#include "keth_version.h"

namespace keth::hub {

using bitboard::Position;
using bitboard::Rules;

namespace {

// SetParam's refusal text spells this limit out as 1024, so the two must be changed together.
constexpr std::size_t kMostHashMegabytes = 1024;

// Reads a non-negative finite number that fills the whole text. from_chars also accepts "inf" and
// "nan", which is why isfinite is tested; an empty text is refused.
std::optional<double> Number(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

// Scores are held in hundredths: 125 becomes "1.25" and -50 becomes "-0.50".
std::string ScoreText(int score) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", score / 100.0);
  return text;
}

// The moves are separated by blanks, so the caller passes the result through HubArg to have it
// quoted.
std::string PvText(const std::vector<bitboard::Move>& pv) {
  std::string text;
  for (const bitboard::Move& move : pv) {
    if (!text.empty()) text += ' ';
    text += engine::HubMoveText(move);
  }
  return text;
}

}  // namespace

HubSession::HubSession(std::ostream& out, std::ostream& log, const HubOptions& options)
    : out_(out), log_(log), options_(options), useTables_(options.useTables) {
  // This time limit applies until the first valid level command replaces it.
  limits_.moveTime = 1;
}

// The search thread uses the engine and the output, so it must have ended before the members are
// destroyed.
HubSession::~HubSession() {
  Finish();
}

// Called from the command thread and from the search thread. The lock keeps each line whole, and
// the flush hands it over at once to a program waiting at the other end.
void HubSession::Send(const std::string& line) {
  std::lock_guard lock(outMutex_);
  out_ << line << '\n';
  out_.flush();
}

void HubSession::Error(const std::string& message) {
  Send("error " + HubArg("message", message));
}

// Guards the commands that change the engine. A running search is answered with an error and true.
// A search that has finished or been told to stop is joined, which may wait for it to end; after
// false no search thread is left.
bool HubSession::Busy() {
  if (searching_) {
    Error("busy: a search is running (send stop first)");
    return true;
  }
  if (search_.joinable()) search_.join();  // done, or stopping
  return false;
}

// Reports the current settings, not fixed defaults, so a second "hub" after set-param shows the
// changed values. The closing "wait" ends the list.
void HubSession::Hello() {
  Send("id name=keth-engine version=" + std::string(kKethVersion) + " " +
       HubArg("author", "Keth developers"));
  const engine::EngineOptions& o = engine_.options();
  Send(std::string("param name=variant value=") + (o.rules == Rules::Keth ? "keth" : "english") +
       " type=enum " + HubArg("values", "keth english"));
  Send("param name=strength value=" + std::to_string(o.strength) + " type=int min=" +
       std::to_string(engine::kWeakestStrength) + " max=" + std::to_string(engine::kTopStrength));
  Send("param name=hash value=" + std::to_string(o.hashMegabytes) +
       " type=int min=1 max=" + std::to_string(kMostHashMegabytes));
  Send(std::string("param name=tables value=") + (useTables_ ? "true" : "false") + " type=bool");
  Send(std::string("param name=book value=") + (o.useBook ? "true" : "false") + " type=bool");
  Send("wait");
}

// Must run with no search active, which Handle ensures through Busy. A bad value is answered with
// an error and changes nothing; an unknown parameter name is passed over without an answer.
void HubSession::SetParam(const HubLine& line) {
  const std::optional<std::string> name = line.Value("name");
  const std::optional<std::string> value = line.Value("value");
  if (!name || !value) return Error("set-param needs name=... and value=...");
  if (*name == "variant") {
    if (*value != "keth" && *value != "english")
      return Error("variant is keth or english, not " + *value);
    engine_.SetRules(*value == "keth" ? Rules::Keth : Rules::English);
    // The position and its history were reached under the earlier rules, so they are dropped, and
    // go is refused until pos or new-game gives a new one.
    position_.reset();
    history_.clear();
  } else if (*name == "strength") {
    const auto strength = WholeNumber(*value, engine::kWeakestStrength, engine::kTopStrength);
    if (!strength) return Error("strength is a whole number from 1 to 6, not " + *value);
    engine_.SetStrength(*strength);
  } else if (*name == "hash") {
    const auto megabytes = WholeNumber(*value, 1, static_cast<int>(kMostHashMegabytes));
    if (!megabytes) return Error("hash is a number of megabytes from 1 to 1024, not " + *value);
    engine_.SetHashSize(static_cast<std::size_t>(*megabytes));
  } else if (*name == "tables") {
    if (*value != "true" && *value != "false")
      return Error("tables is true or false, not " + *value);
    useTables_ = *value == "true";
  } else if (*name == "book") {
    if (*value != "true" && *value != "false") return Error("book is true or false, not " + *value);
    engine_.SetBook(*value == "true");
  }
}

// Brings the engine's tables in line with the tables setting. It runs at init and again before
// each search, because the variant or the setting may have changed in between.
void HubSession::EnsureTables() {
  const Rules rules = engine_.options().rules;
  if (!useTables_) {
    engine_.SetTables(rules, nullptr);
    return;
  }
  if (engine_.Tables() != nullptr) return;
  const engine::TableLoad load = engine::LoadOrBuildTables(
      options_.tableFolder, rules, options_.tablePieces, [this](const std::string& line) {
        // Progress goes to the log, since the output stream carries only protocol lines.
        log_ << "keth-engine: " << line << '\n' << std::flush;
      });
  if (load.built) log_ << "keth-engine: " << load.note << '\n' << std::flush;
  engine_.SetTables(rules, load.tables);
}

void HubSession::Init() {
  EnsureTables();
  Send("ready");
}

void HubSession::SetPosition(const HubLine& line) {
  // Cleared first, so a line that fails below leaves no position and a later go is refused instead
  // of searching the old one.
  position_.reset();
  history_.clear();
  Position position = bitboard::StartPosition();
  if (const std::optional<std::string> text = line.Value("pos")) {
    const std::optional<Position> read = bitboard::ReadPositionText(*text);
    if (!read) {
      return Error("the position '" + *text +
                   "' is not one: it is the side to move (W or B) "
                   "and squares 1 to 32 each w, b, W, B or e, with no man on its crowning row");
    }
    position = *read;
  }
  std::vector<Position> history;
  const std::string moves = line.Value("moves").value_or("");
  std::size_t at = 0;
  while (at < moves.size()) {
    // When no blank follows, find gives npos and min turns it into the end of the text. Two blanks
    // in a row give an empty piece, which is skipped.
    const std::size_t end = std::min(moves.find(' ', at), moves.size());
    if (end > at) {
      const std::string text = moves.substr(at, end - at);
      const engine::ReadMoveResult read = engine::ReadMove(position, engine_.options().rules, text);
      if (!read.move) return Error("in the moves: " + read.error);
      // Stored before the move is played: after two moves the history holds the start and the
      // position after the first move, while the current position is not in it.
      history.push_back(position);
      position = bitboard::Played(position, *read.move);
    }
    at = end + 1;
  }
  position_ = position;
  history_ = std::move(history);
}

void HubSession::SetLevel(const HubLine& line) {
  // Built from the defaults and stored only at the end. Each level command thus replaces the
  // former limits completely, and a bad number leaves them as they were.
  engine::SearchLimits limits;
  for (const auto& [name, value] : line.args) {
    // Handled before the number is read, because a bare flag has an empty value that Number would
    // refuse.
    if (name == "infinite") {
      limits.infinite = true;
      continue;
    }
    const bool known = name == "depth" || name == "nodes" || name == "move-time" ||
                       name == "time" || name == "moves" || name == "inc";
    if (!known) continue;
    const std::optional<double> number = Number(value);
    if (!number) return Error("level " + name + " is a number, not '" + value + "'");
    // Capped before the cast, because converting a double too large for the target type is
    // undefined. A depth of 1000 becomes 200.
    if (name == "depth") limits.depth = static_cast<int>(std::min(*number, 200.0));
    if (name == "nodes") limits.nodes = static_cast<std::uint64_t>(std::min(*number, 1e18));
    if (name == "move-time") limits.moveTime = *number;
    if (name == "time") limits.timeLeft = *number;
    if (name == "moves") limits.movesToGo = static_cast<int>(std::min(*number, 10000.0));
    if (name == "inc") limits.increment = *number;
  }
  limits_ = limits;
}

// Starts the search on its own thread so that stop and ping can still be read. Busy comes first:
// once it has joined the old thread, that thread can no longer clear the flag set below.
void HubSession::Go(const HubLine& line) {
  if (Busy()) return;
  if (!position_) return Error("go without a position: send pos first");
  EnsureTables();
  engine::SearchLimits limits = limits_;
  if (line.Has("analyze") || line.Has("ponder")) limits.infinite = true;
  searching_ = true;
  search_ =
      std::jthread([this, position = *position_, history = history_, limits](std::stop_token stop) {
        // The thread works on its own copies of position, history and limits, so pos and level may
        // change the session's values while it runs.
        const engine::SearchResult result =
            engine_.Think(position, history, limits, stop,
                          [this](const engine::SearchInfo& info) { SendInfo(info); });
        // Cleared before "done" is sent, so a client that answers at once with a new go is not
        // told that the engine is busy.
        searching_ = false;
        SendDone(result);
      });
}

// Runs on the search thread. For 1,200,000 nodes in 0.5 s it writes time=0.500 nps=2400000; with
// no time elapsed the rate is 0.
void HubSession::SendInfo(const engine::SearchInfo& info) {
  const double nps = info.seconds > 0 ? static_cast<double>(info.nodes) / info.seconds : 0;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " time=%.3f nps=%.0f", info.seconds, nps);
  Send("info depth=" + std::to_string(info.depth) +
       " mean-depth=" + std::to_string(info.selectiveDepth) + " score=" + ScoreText(info.score) +
       " nodes=" + std::to_string(info.nodes) + numbers + " " + HubArg("pv", PvText(info.pv)));
}

// A bare "done" tells the client that there is no move to play.
void HubSession::SendDone(const engine::SearchResult& result) {
  if (!result.hasMove) return Send("done");
  std::string line = "done move=" + engine::HubMoveText(result.best);
  if (result.hasPonder) line += " ponder=" + engine::HubMoveText(result.ponder);
  Send(line);
}

// Only asks the search to end and does not wait; the thread still sends its "done". Clearing the
// flag here lets the next go join the old thread instead of being refused.
void HubSession::Stop() {
  if (search_.joinable()) {
    searching_ = false;
    search_.request_stop();
  }
}

// Stops before joining, as an infinite search might otherwise never end. A second call does
// nothing, because the thread is no longer joinable.
void HubSession::Finish() {
  if (search_.joinable()) {
    Stop();
    search_.join();
  }
}

// Returns false only for quit. Unreadable lines are answered with an error, while blank lines and
// unknown commands fall through, and the session goes on.
bool HubSession::Handle(std::string_view text) {
  std::string why;
  const std::optional<HubLine> line = ParseHubLine(text, why);
  if (!line) {
    Error("cannot read the line: " + why);
    return true;
  }
  const std::string& command = line->command;
  if (command == "hub") {
    Hello();
  } else if (command == "set-param") {
    if (!Busy()) SetParam(*line);
  } else if (command == "init") {
    if (!Busy()) Init();
  } else if (command == "new-game") {
    if (!Busy()) {
      engine_.NewGame();
      position_ = bitboard::StartPosition();
      history_.clear();
    }
  } else if (command == "pos") {
    // Needs no Busy check, unlike the commands above that change the engine; the same holds for
    // level.
    SetPosition(*line);
  } else if (command == "level") {
    SetLevel(*line);
  } else if (command == "go") {
    Go(*line);
  } else if (command == "stop") {
    Stop();
  } else if (command == "ping") {
    Send("pong");
  } else if (command == "quit") {
    Finish();
    return false;
  }
  return true;
}

int RunHubSession(std::istream& in, std::ostream& out, std::ostream& log,
                  const HubOptions& options) {
  // Replies are written from the search thread as well, under the session's lock; a
  // stream tied to `out` would flush it from this thread outside that lock.
  in.tie(nullptr);
  HubSession session(out, log, options);
  for (std::string line; std::getline(in, line);) {
    if (!session.Handle(line)) return 0;
  }
  // The end of input is treated like quit: a search still running is stopped and joined before the
  // return.
  session.Finish();
  return 0;
}

}  // namespace keth::hub
