// Fuzz target: what keth-engine reads from a GUI, line by line: a Hub line, a position and a
// move text against three positions; each is read whole or refused with a reason.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "bitboard/moves.h"
#include "engine/endgame_tables.h"
#include "engine/notation.h"
#include "fuzz_support.h"
#include "hub_line.h"

namespace {

using keth::fuzz::Check;
namespace bitboard = keth::bitboard;
namespace engine = keth::engine;

void HubLineHolds(std::string_view text) {
  std::string error;
  const std::optional<keth::hub::HubLine> line = keth::hub::ParseHubLine(text, error);
  Check(line.has_value() == error.empty(), "a line is read, or refused with a reason");
  if (!line) return;
  for (const auto& [name, value] : line->args) {
    Check(!name.empty(), "every argument has a name");
    if (value.find('"') != std::string::npos) continue;
    std::string again;
    const auto back = keth::hub::ParseHubLine("x " + keth::hub::HubArg(name, value), again);
    Check(back && back->args.size() == 1 && back->args[0].first == name &&
              back->args[0].second == value,
          "an argument written back reads as itself");
  }
}

void MoveTextHolds(const bitboard::Position& p, std::string_view text) {
  for (const bitboard::Rules rules : {bitboard::Rules::Keth, bitboard::Rules::English}) {
    const engine::ReadMoveResult read = engine::ReadMove(p, rules, text);
    Check(read.move.has_value() == read.error.empty(), "a move is read, or refused with a reason");
    if (!read.move) continue;
    bitboard::MoveList moves;
    bitboard::GenerateMoves(p, rules, moves);
    bool legal = false;
    for (const bitboard::Move& m : moves) legal = legal || m.SameMove(*read.move);
    Check(legal, "a move read is a legal move");
    const engine::ReadMoveResult again =
        engine::ReadMove(p, rules, engine::HubMoveText(*read.move));
    Check(again.move && again.move->SameMove(*read.move), "a move written the Hub way reads back");
  }
}

}  // namespace

void keth::fuzz::FuzzOne(Input& in) {
  const std::string bytes = in.Rest();
  const std::string_view text(bytes);
  // A king's loop, captures with the same ends, and the start.
  static const bitboard::Position kPositions[] = {
      bitboard::StartPosition(), *bitboard::ReadPositionText("BeeeeeeeeeBeeewweeeeeewweeeeeeeee"),
      *bitboard::ReadPositionText("BeeeeeeeeeeeeeeBeewweeeeewweeeeee")};
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    HubLineHolds(line);
    if (const auto p = bitboard::ReadPositionText(line)) {
      Check(bitboard::IsValid(*p) && bitboard::PositionText(*p) == line,
            "a position reads back as itself");
    }
    for (const bitboard::Position& p : kPositions) MoveTextHolds(p, line);
  }
  std::string error;
  const auto tables = engine::EndgameTables::Deserialize(text, bitboard::Rules::Keth, 2, error);
  Check(tables.has_value() == error.empty(), "table bytes are read, or refused with a reason");
  if (tables) Check(tables->Serialize() == text, "tables read write back the same bytes");
}
