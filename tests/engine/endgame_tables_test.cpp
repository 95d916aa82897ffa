// Tests of the endgame tables: numbering, known results, the king rule's effect, their own
// consistency, a plain search, their bytes and the files in the data folder.
#include "engine/endgame_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bitboard/moves.h"
#include "engine/endgame_check.h"
#include "engine/table_store.h"
#include "support/draughts_positions.h"

namespace keth::engine {
namespace {

using bitboard::Position;
using bitboard::Rules;
using bitboard::Side;
using test::MakeBoard;
namespace fs = std::filesystem;

// Tables of up to three pieces, built once for all the tests here.
const EndgameTables& Three(Rules rules) {
  static const EndgameTables keth = EndgameTables::Build(Rules::Keth, 3);
  static const EndgameTables english = EndgameTables::Build(Rules::English, 3);
  return rules == Rules::Keth ? keth : english;
}

TEST(SliceIndex, EveryNumberNamesItsPositionAndBack) {
  for (const Material& material : EndgameTables::BuildOrder(4)) {
    const SliceIndex index(material);
    std::uint64_t named = 0;
    const std::uint64_t step = index.size() > 20000 ? 7 : 1;  // sample the large slices
    for (std::uint64_t i = 0; i < index.size(); i += step) {
      const std::optional<Position> p = index.PositionAt(i);
      if (!p) continue;
      ++named;
      ASSERT_TRUE(bitboard::IsValid(*p)) << material.Name() << " " << i;
      ASSERT_EQ(MaterialOf(*p), material) << material.Name() << " " << i;
      ASSERT_EQ(index.IndexOf(*p), i) << material.Name();
    }
    EXPECT_GT(named, index.size() / step / 2) << material.Name();
  }
}

TEST(EndgameTables, TwoKingsBeatOne) {
  // With the lone king to move and nothing to take, it has lost, but for a few positions
  // where it forks both kings or holds one in the single corner: those are draws, and the
  // lone king never wins.
  const SliceIndex index({0, 1, 0, 2});
  int positions = 0;
  int lost = 0;
  for (std::uint64_t i = 0; i < index.size(); ++i) {
    const std::optional<Position> p = index.PositionAt(i);
    if (!p || bitboard::HasCapture(*p)) continue;
    const TableValue value = Three(Rules::Keth).Probe(*p);
    EXPECT_NE(value.kind, TableValue::Kind::Win) << bitboard::PositionText(*p);
    EXPECT_NE(Three(Rules::English).Probe(*p).kind, TableValue::Kind::Win);
    ++positions;
    lost += value.kind == TableValue::Kind::Loss;
  }
  EXPECT_GT(positions, 10000);
  EXPECT_GT(lost, positions * 99 / 100);
  EXPECT_LT(lost, positions);
  // A lone king in its double corner: lost, and not at once.
  const TableValue cornered =
      Three(Rules::Keth).Probe(MakeBoard(Side::White, {}, {14, 19}, {}, {32}));
  EXPECT_EQ(cornered.kind, TableValue::Kind::Loss);
  EXPECT_GT(cornered.plies, 4);
  // Forked: the king on 10 attacks 7 and 14 at once.
  const TableValue forked = Three(Rules::Keth).Probe(MakeBoard(Side::White, {}, {10}, {}, {7, 14}));
  EXPECT_EQ(forked.kind, TableValue::Kind::Draw);
}

TEST(EndgameTables, OneKingAgainstOneIsADrawUnlessOneTakes) {
  const TableValue apart = Three(Rules::Keth).Probe(MakeBoard(Side::Black, {}, {1}, {}, {32}));
  EXPECT_EQ(apart.kind, TableValue::Kind::Draw);
  const TableValue takes = Three(Rules::Keth).Probe(MakeBoard(Side::Black, {}, {14}, {}, {18}));
  EXPECT_EQ(takes, (TableValue{TableValue::Kind::Win, 1}));
}

TEST(EndgameTables, TheKingRuleChangesResults) {
  // Black's king takes 26 onto the far row: under English rules it takes 25 as well and
  // has won; under Keth's rules it stops on 30 and White's man is still there.
  const Position p = MakeBoard(Side::Black, {}, {23}, {26, 25}, {});
  EXPECT_EQ(Three(Rules::English).Probe(p), (TableValue{TableValue::Kind::Win, 1}));
  EXPECT_NE(Three(Rules::Keth).Probe(p), (TableValue{TableValue::Kind::Win, 1}));
  std::uint64_t differ = 0;
  for (const Material& material : EndgameTables::BuildOrder(3)) {
    const SliceIndex index(material);
    for (std::uint64_t i = 0; i < index.size(); ++i) {
      const std::optional<Position> q = index.PositionAt(i);
      if (q) differ += !(Three(Rules::Keth).Probe(*q) == Three(Rules::English).Probe(*q));
    }
  }
  EXPECT_GT(differ, 0u);
}

// A plain full-width search, for positions whose game ends within `depth` plies: the
// plies to the end (positive when the side to move wins, negative when it loses), or 0
// when the game does not end that soon with best play.
constexpr int kNoEnd = 0;
int PliesToEnd(const Position& p, Rules rules, int depth) {
  bitboard::MoveList moves;
  bitboard::GenerateMoves(p, rules, moves);
  if (moves.empty()) return -1000;  // lost now: 0 plies, written as -1000 + 0
  if (depth == 0) return kNoEnd;
  int best = -2000;  // worse than any loss
  for (const bitboard::Move& move : moves) {
    const Position after = bitboard::Played(p, move);
    int score = after.Pieces(after.toMove) == 0 ? 1000 : -PliesToEnd(after, rules, depth - 1);
    if (score > 0) score -= 1;  // a win one ply further away
    if (score < 0) score += 1;  // a loss one ply later
    best = std::max(best, score);
  }
  return best;
}

TEST(EndgameTables, AgreeWithAPlainSearchWhereTheGameEndsSoon) {
  std::mt19937 random(5);
  int checked = 0;
  for (Rules rules : {Rules::Keth, Rules::English}) {
    for (const Material& material : EndgameTables::BuildOrder(3)) {
      const SliceIndex index(material);
      for (int n = 0; n < 60; ++n) {
        const std::optional<Position> p = index.PositionAt(random() % index.size());
        if (!p) continue;
        const TableValue value = Three(rules).Probe(*p);
        const int found = PliesToEnd(*p, rules, 5);
        if (value.kind == TableValue::Kind::Win && value.plies <= 5) {
          EXPECT_EQ(found, 1000 - value.plies) << bitboard::PositionText(*p);
        } else if (value.kind == TableValue::Kind::Loss && value.plies <= 5) {
          EXPECT_EQ(found, -1000 + value.plies) << bitboard::PositionText(*p);
        } else {
          EXPECT_LT(std::abs(found), 1000 - 5) << bitboard::PositionText(*p);
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1500);
}

TEST(EndgameTables, AreConsistentWithTheirOwnMoves) {
  for (Rules rules : {Rules::Keth, Rules::English}) {
    const TableCheck check = CheckTables(Three(rules));
    EXPECT_EQ(check.problem, "");
    EXPECT_GT(check.positions, 190000u);
    EXPECT_GT(check.wins, 0u);
    EXPECT_GT(check.losses, 0u);
    EXPECT_GT(check.draws, 0u);
  }
}

// The checksum the table files end with (64-bit FNV-1a of everything before it).
std::uint64_t Fnv(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ULL;
  return hash;
}

TEST(EndgameTables, TheCheckFindsAWrongValue) {
  // The first slice is one king against one; its values start after the file's header
  // (18 bytes) and the slice's (12). Make a draw there a win and mend the checksum.
  std::string bytes = Three(Rules::Keth).Serialize();
  const SliceIndex kings({0, 1, 0, 1});
  const Position drawn = MakeBoard(Side::Black, {}, {1}, {}, {32});
  ASSERT_EQ(Three(Rules::Keth).Probe(drawn).kind, TableValue::Kind::Draw);
  bytes[30 + kings.IndexOf(drawn)] =
      static_cast<char>(EncodeTableValue({TableValue::Kind::Win, 7}));
  const std::uint64_t sum = Fnv(std::string_view(bytes).substr(0, bytes.size() - 8));
  for (int i = 0; i < 8; ++i)
    bytes[bytes.size() - 8 + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  std::string error;
  const auto tampered = EndgameTables::Deserialize(bytes, Rules::Keth, 3, error);
  ASSERT_TRUE(tampered.has_value()) << error;
  EXPECT_EQ(tampered->Probe(drawn), (TableValue{TableValue::Kind::Win, 7}));
  const TableCheck check = CheckTables(*tampered);
  EXPECT_NE(check.problem, "");
  // A damaged byte without a mended checksum is refused when read.
  bytes[40] = static_cast<char>(bytes[40] ^ 1);
  EXPECT_FALSE(EndgameTables::Deserialize(bytes, Rules::Keth, 3, error).has_value());
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
}

TEST(EndgameTables, BytesReadBackAndRefuseAnythingElse) {
  const std::string bytes = Three(Rules::English).Serialize();
  std::string error;
  const auto back = EndgameTables::Deserialize(bytes, Rules::English, 3, error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(back->Serialize(), bytes);
  EXPECT_FALSE(EndgameTables::Deserialize(bytes, Rules::Keth, 3, error).has_value());
  EXPECT_FALSE(EndgameTables::Deserialize(bytes, Rules::English, 4, error).has_value());
  EXPECT_FALSE(
      EndgameTables::Deserialize(bytes.substr(0, bytes.size() - 9), Rules::English, 3, error));
  EXPECT_FALSE(EndgameTables::Deserialize("", Rules::English, 3, error).has_value());
  EXPECT_FALSE(EndgameTables::Deserialize(std::string(100, 'K'), Rules::English, 3, error));
}

class TableFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "keth-tables-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(TableFolder, BuiltOnFirstUseThenRead) {
  std::vector<std::string> progress;
  const TableLoad first = LoadOrBuildTables(
      folder_, Rules::Keth, 3, [&](const std::string& line) { progress.push_back(line); });
  EXPECT_TRUE(first.built);
  EXPECT_TRUE(first.saved);
  EXPECT_FALSE(progress.empty());
  ASSERT_TRUE(fs::exists(folder_ / "keth-3.egt"));
  const TableLoad second = LoadOrBuildTables(folder_, Rules::Keth, 3);
  EXPECT_FALSE(second.built);
  EXPECT_EQ(second.tables->Serialize(), first.tables->Serialize());
}

TEST_F(TableFolder, ADamagedFileIsBuiltAgain) {
  { std::ofstream(folder_ / "english-3.egt", std::ios::binary) << "KETHEGT1 not really"; }
  const TableLoad load = LoadOrBuildTables(folder_, Rules::English, 3);
  EXPECT_TRUE(load.built);
  EXPECT_TRUE(load.saved);
  std::string note;
  EXPECT_NE(ReadTables(folder_ / "english-3.egt", Rules::English, 3, note), nullptr) << note;
}

TEST_F(TableFolder, AFolderThatCannotBeMadeKeepsTheTablesInMemory) {
  { std::ofstream(folder_ / "file") << "x"; }
  const TableLoad load = LoadOrBuildTables(folder_ / "file" / "engine", Rules::Keth, 2);
  EXPECT_TRUE(load.built);
  EXPECT_FALSE(load.saved);
  ASSERT_NE(load.tables, nullptr);
  EXPECT_NE(load.note.find("in memory"), std::string::npos) << load.note;
}

}  // namespace
}  // namespace keth::engine
