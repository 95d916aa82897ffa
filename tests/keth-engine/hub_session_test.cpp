// keth-engine run as a GUI runs it, on pipes: a table of sessions with the replies expected,
// and the faults a GUI may cause, from a bad position to input that ends mid-search.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/notation.h"
#include "engine_process.h"
#include "support/case_name.h"
#include "support/draughts_positions.h"

namespace keth {
namespace {

namespace fs = std::filesystem;
using test::EngineProcess;

// A line expected back: exact, but for each "*", which stands for any text.
bool Matches(std::string_view line, std::string_view pattern) {
  // Splits the pattern at its first star: the text before it must match exactly, and the rest is
  // tried at each later place in the line.
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return line == pattern;
  // This also turns away a line shorter than the text before the star, so the substr calls below
  // start within the line.
  if (line.substr(0, star) != pattern.substr(0, star)) return false;
  const std::string_view rest = pattern.substr(star + 1);
  // The end of the line counts as a place too. For "done move=*" the star is at 10 and the rest is
  // empty, which matches just the empty remainder at line.size(); with < the pattern would fail on
  // every line.
  for (std::size_t at = star; at <= line.size(); ++at) {
    if (Matches(line.substr(at), rest)) return true;
  }
  return false;
}

// One exchange. All of `send` is written before a reply is read, so `expect` lists the replies to
// all its lines in order; lines that get no answer have no entry.
struct Step {
  std::string send;                 // one or more lines
  std::vector<std::string> expect;  // the replies that must follow, "info" lines aside
};

// The steps share one process, so the position, level and settings carry over: a later step may
// say "go think" and rely on the level set before it.
struct SessionCase {
  std::string name;
  std::vector<Step> steps;
};

void PrintTo(const SessionCase& c, std::ostream* out) {
  *out << c.name;
}

// The engine's own move for a position at a depth, as keth-engine must answer it.
std::string EngineMove(const std::string& position, int depth,
                       bitboard::Rules rules = bitboard::Rules::Keth) {
  // Working out the expected move with the engine itself keeps the table valid when its play
  // changes. It needs a fixed depth, since a limit of time could give different moves in two runs.
  // The position must be readable, as the result is dereferenced unchecked.
  engine::Engine engine;
  engine.SetRules(rules);
  engine::SearchLimits limits;
  limits.depth = depth;
  const engine::SearchResult result =
      engine.Think(*bitboard::ReadPositionText(position), {}, limits);
  std::string line = "done move=" + engine::HubMoveText(result.best);
  // The ponder move is left out when there is none, and the reply must then lack it too, since the
  // comparison is exact.
  if (result.hasPonder) line += " ponder=" + engine::HubMoveText(result.ponder);
  return line;
}

// The first letter is the side to move, then come squares 1 to 32: b and w for men, capitals for
// kings, e for empty. These strings must stand above kSessions, which reads them while it is being
// initialised.
const std::string kStart = "Bbbbbbbbbbbbbeeeeeeeewwwwwwwwwwww";
// Black's king on 23 takes 26 onto the far row; an English king goes on to take 25.
const std::string kKingOnTheFarRow =
    bitboard::PositionText(test::MakeBoard(bitboard::Side::Black, {}, {23}, {25, 26}, {}));

// The position after moves from the start, as text.
std::string After(const std::vector<std::string>& moves) {
  // Each move is read in the position left by those before it, under Keth's rules. The moves must
  // be legal, because the result is dereferenced without a check.
  bitboard::Position p = bitboard::StartPosition();
  for (const std::string& text : moves)
    p = bitboard::Played(p, *engine::ReadMove(p, bitboard::Rules::Keth, text).move);
  return bitboard::PositionText(p);
}

// The EngineMove searches run while this table is initialised, before main. Captures name the
// start, the end and then the pieces taken: 23x21x26x25 goes from 23 to 21 over 26 and 25. Input
// may leave the pieces out, so 15x22x18 and 15x22 are the same move. A ping after lines that get
// no reply shows their silence, as pong must be the next answer.
const SessionCase kSessions[] = {
    {"the handshake",
     {{"hub",
       {"id name=keth-engine version=* author=\"Keth developers\"",
        "param name=variant value=keth type=enum values=\"keth english\"",
        "param name=strength value=6 type=int min=1 max=6",
        "param name=hash value=64 type=int min=1 max=1024",
        "param name=tables value=false type=bool", "param name=book value=true type=bool", "wait"}},
      {"init", {"ready"}},
      {"ping", {"pong"}}}},
    {"a move from the start at a fixed depth",
     {{"init\nnew-game\npos pos=" + kStart + "\nlevel depth=7\ngo think",
       {"ready", EngineMove(kStart, 7)}}}},
    {"no pos argument is the start", {{"pos\nlevel depth=5\ngo think", {EngineMove(kStart, 5)}}}},
    {"moves after the position, in every notation",
     {{"pos pos=" + kStart + " moves=\"11-15 22-18 15x22x18 25x18\"\nlevel depth=6\ngo think",
       {EngineMove(After({"11-15", "22-18", "15x22", "25x18"}), 6)}},
      {"pos moves=\"11-15 22-18 15x22 25x18\"\ngo think",
       {EngineMove(After({"11-15", "22-18", "15x22", "25x18"}), 6)}}}},
    {"the variant decides the king's capture",
     {{"pos pos=" + kKingOnTheFarRow + "\nlevel depth=1\ngo think", {"done move=23x30x26*"}},
      {"set-param name=variant value=english\npos pos=" + kKingOnTheFarRow + "\ngo think",
       {"done move=23x21x26x25"}},
      {"hub",
       {"id name=*", "param name=variant value=english*", "param*", "param*", "param*", "param*",
        "wait"}}}},
    {"settings that are not allowed",
     {{"set-param name=variant value=checkers",
       {"error message=\"variant is keth or english, not checkers\""}},
      {"set-param name=strength value=9",
       {"error message=\"strength is a whole number from 1 to 6, not 9\""}},
      {"set-param name=hash value=lots",
       {"error message=\"hash is a number of megabytes from 1 to 1024, not lots\""}},
      {"set-param name=strength", {"error message=\"set-param needs name=... and value=...\""}},
      {"set-param name=book value=maybe", {"error message=\"book is true or false, not maybe\""}},
      {"set-param name=strength value=3\nset-param name=unknown value=1\nping", {"pong"}},
      {"level depth=deep", {"error message=\"level depth is a number, not 'deep'\""}}}},
    {"an unreadable position",
     {{"pos pos=Bxyz", {"error message=\"the position 'Bxyz' is not one*"}},
      {"go think", {"error message=\"go without a position: send pos first\""}},
      {"pos pos=Bbbbbbbbbbbbbbeeeeeeewwwwwwwwwww", {"error message=\"the position*"}}}},
    {"a man on its crowning row is no position",
     {{"pos pos=Beeeeeeeeeeeeeeeeeeeeeeeeeeeeeebw", {"error message=\"the position*"}}}},
    {"an illegal move",
     {{"pos moves=\"11-15 11-15\"",
       {"error message=\"in the moves: '11-15' is not a legal move here\""}},
      {"go think", {"error message=\"go without a position: send pos first\""}},
      {"pos moves=\"11-15 22-18 9-13\"",
       {"error message=\"in the moves: '9-13' is not a legal move here (a capture is "
        "compulsory)\""}},
      {"pos moves=\"11-15 zz\"", {"error message=\"in the moves: 'zz' is not a move*"}}}},
    {"go without pos",
     {{"level depth=3\ngo think", {"error message=\"go without a position: send pos first\""}}}},
    {"a line that cannot be read",
     {{"pos pos=\"Bbbb",
       {"error message=\"cannot read the line: the value of pos has no closing quote\""}},
      {"level =3", {"error message=\"cannot read the line: an argument without a name\""}}}},
    {"unknown commands are ignored", {{"frobnicate now=1\n\nping", {"pong"}}}},
    {"stop at once",
     {{"pos\nlevel infinite\ngo think\nstop", {"done move=*"}}, {"ping", {"pong"}}}},
    {"answers while it thinks, and refuses a second search",
     {{"pos\nlevel infinite\ngo analyze\nping\ngo think\nset-param name=hash value=8",
       {"pong", "error message=\"busy: a search is running (send stop first)\"",
        "error message=\"busy: a search is running (send stop first)\""}},
      {"stop", {"done move=*"}}}},
    {"a position without a move",
     {{"pos pos=" +
           bitboard::PositionText(test::MakeBoard(bitboard::Side::Black, {5}, {}, {9, 14}, {})) +
           "\nlevel depth=4\ngo think",
       {"done"}}}},
    {"a limit of nodes and of time",
     {{"pos\nlevel nodes=2000\ngo think", {"done move=*"}},
      {"level move-time=0.05\ngo think", {"done move=*"}},
      {"level time=1 moves=20 inc=0.01\ngo think", {"done move=*"}}}},
};

class HubSessions : public ::testing::TestWithParam<SessionCase> {};

// Plays one session in a fresh process. Replies are taken strictly in order, so a missing or
// surplus one shows up at the next pattern or after "quit".
TEST_P(HubSessions, AnswerAsExpected) {
  // --no-tables keeps endgame tables out of the replies, whatever the user's data folder holds.
  EngineProcess engine(KETH_ENGINE_TOOL, {"hub", "--no-tables"});
  ASSERT_TRUE(engine.started());
  for (const Step& step : GetParam().steps) {
    engine.Send(step.send);
    for (const std::string& pattern : step.expect) {
      std::optional<std::string> line;
      // How many info lines a search prints is not part of a session, so they are skipped. The
      // loop also ends when ReadLine gives nothing, at the end of output or after its 60 seconds.
      do {
        line = engine.ReadLine();
      } while (line && line->rfind("info ", 0) == 0);
      // Fatal, because without this reply the later patterns would be held against the wrong
      // lines. A mere mismatch below keeps the count in step, so the test goes on.
      ASSERT_TRUE(line.has_value())
          << "no reply to \"" << step.send << "\", waiting for " << pattern;
      EXPECT_TRUE(Matches(*line, pattern))
          << "sent \"" << step.send << "\"\n got " << *line << "\n for " << pattern;
    }
  }
  engine.Send("quit");
  // Nothing more than searches' info may follow.
  for (std::optional<std::string> line; (line = engine.ReadLine(30));) {
    EXPECT_EQ(line->rfind("info ", 0), 0u) << "unexpected " << *line;
  }
  // A crash would give 128 plus the signal and a hang -1, so 0 means the program left by itself.
  EXPECT_EQ(engine.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(KethEngine, HubSessions, ::testing::ValuesIn(kSessions),
                         [](const auto& info) {
                           return test::CaseName(info.index, info.param.name);
                         });

TEST(HubFaults, InputThatEndsInTheMiddleOfASearchEndsTheProgram) {
  EngineProcess engine(KETH_ENGINE_TOOL, {"hub", "--no-tables"});
  engine.Send("pos\nlevel infinite\ngo analyze");
  // The first info line proves that the search is running. Without this wait the input might end
  // before the search began, and the test would miss its case.
  const std::optional<std::string> first = engine.ReadLine();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->rfind("info depth=", 0), 0u) << *first;
  // With an infinite level and neither stop nor quit sent, the end of input is all that can finish
  // the search.
  engine.CloseInput();
  EXPECT_EQ(engine.Wait(), 0);
}

TEST(HubFaults, QuitInTheMiddleOfASearchEndsAtOnce) {
  EngineProcess engine(KETH_ENGINE_TOOL, {"hub", "--no-tables"});
  // quit arrives right behind go, with no stop between them, so it has to end the infinite search
  // as well as the program.
  engine.Send("pos\nlevel infinite\ngo think\nquit");
  EXPECT_EQ(engine.Wait(), 0);
}

TEST(HubFaults, InfoLinesCarryTheSearchFigures) {
  EngineProcess engine(KETH_ENGINE_TOOL, {"hub", "--no-tables"});
  engine.Send("pos\nlevel depth=6\ngo think");
  int infos = 0;
  for (std::optional<std::string> line; (line = engine.ReadLine());) {
    // If the output ended without "done", the loop would stop too, and the count below would then
    // judge the lines seen.
    if (line->rfind("done", 0) == 0) break;
    ASSERT_EQ(line->rfind("info depth=", 0), 0u) << *line;
    // The blank before each name keeps it from matching the tail of a longer name.
    for (const char* field : {" score=", " nodes=", " time=", " nps=", " pv="}) {
      EXPECT_NE(line->find(field), std::string::npos) << *line;
    }
    ++infos;
  }
  // A search to depth 6 must report six times; a depth left out or reported twice changes the
  // count.
  EXPECT_EQ(infos, 6);
}

// Gives each test an empty tables folder of its own, so that a first run finds nothing built.
class TablesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "keth-hub-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  // GoogleTest calls this even when SetUp failed; folder_ is then empty and remove_all has nothing
  // to delete.
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(TablesFolder, InitBuildsTheTablesOnceAndTheyPlayTheEnding) {
  // Two kings against one: the tables' move is a win, found without a search.
  const std::string ending = "BeeeeeeeeeeeeeBeeeeBeeeeeeeeeeeeW";
  // Both runs use the same folder: the first has to build the tables, the second finds them there.
  // The play must be the same either way.
  for (int run = 0; run < 2; ++run) {
    EngineProcess engine(KETH_ENGINE_TOOL,
                         {"hub", "--tables-dir", folder_.string(), "--table-pieces", "3"});
    engine.Send("hub\ninit");
    std::optional<std::string> line;
    do {
      // Passes over the handshake up to "ready", so the next line read belongs to the search.
      line = engine.ReadLine();
    } while (line && *line != "ready");
    ASSERT_TRUE(line.has_value());
    engine.Send("pos pos=" + ending + "\nlevel depth=2\ngo think");
    line = engine.ReadLine();
    ASSERT_TRUE(line.has_value());
    // The level asks for depth 2, so a depth of 0 shows that no search chose the move. The three
    // pieces on the board are within --table-pieces 3.
    EXPECT_EQ(line->rfind("info depth=0 ", 0), 0u) << *line;  // chosen by the tables
    EXPECT_NE(line->find(" score=29"), std::string::npos) << *line;
    line = engine.ReadLine();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->rfind("done move=", 0), 0u) << *line;
    engine.CloseInput();
    EXPECT_EQ(engine.Wait(), 0);
    // Errors reads up to the end of the stream, so it comes after Wait; earlier it would block
    // while the program still ran.
    const std::string errors = engine.Errors();
    // Compares two truths: run 0 must mention building, and run 1 must not.
    EXPECT_EQ(errors.find("building") != std::string::npos, run == 0) << errors;
    EXPECT_TRUE(fs::exists(folder_ / "keth-3.egt"));
  }
}

}  // namespace
}  // namespace keth
