// The mail companion's check of a received move: one message read, the position's legal
// moves found and compared, as keth-mail does for every message it is handed.
#include "check/move_check.h"

#include <benchmark/benchmark.h>

#include <string>

#include "exchange/message_grammar.h"
#include "rules/board_model.h"
#include "rules/move_generator.h"

namespace {

// A message as the game writes it: `sender` to the other player, the grids already held
// from the addressee's side.
std::string Message(const keth::BoardState& addresseeSide, const std::string& counter,
                    const std::string& sender, const std::string& lastMove) {
  keth::MessageParts parts;
  parts.header1 = "GAME 7";
  parts.header2 = "LEAGUE";
  parts.gameDate = "07-03-26";
  parts.gameId = "14.05.33.12";
  parts.moveCounter = counter;
  parts.status = "P";
  parts.namedPlayerCount = 2;
  parts.sender = sender;
  parts.firstRecipient = sender == "ALPHA" ? "BRAVO" : "ALPHA";
  parts.noteLines.fill(std::string(60, ' '));
  parts.names = {"", "ALPHA", "BRAVO"};
  parts.flags = {"", "Y", "Y"};
  parts.pieces = addresseeSide.PieceGrid;
  parts.kings = addresseeSide.KingGrid;
  parts.lastMove = lastMove;
  return keth::BuildMessageText(parts);
}

struct Exchange {
  std::string sent;      // ALPHA's eleventh move, to BRAVO
  std::string received;  // BRAVO's answer
};

// Ten moves of each side from the start (always the last legal move), then ALPHA's move
// sent and BRAVO's answer received.
Exchange MiddleGame() {
  keth::BoardState board;
  keth::InitBoard(board);
  int player = 1;
  std::string last;
  Exchange exchange;
  for (int ply = 1; ply <= 22; ++ply) {
    const keth::LegalMove move = keth::LegalMoves(board, player).back();
    const keth::Hop& hop = move.hops.back();
    last = std::to_string(hop.fromRow) + std::to_string(hop.fromCol) + std::to_string(hop.toRow) +
           std::to_string(hop.toCol);
    board = move.after;
    keth::TurnBoard(board);
    if (ply == 21) exchange.sent = Message(board, "21", "ALPHA", last);
    if (ply == 22) exchange.received = Message(board, "22", "BRAVO", last);
    player = player == 1 ? 2 : 1;
  }
  return exchange;
}

void BM_CheckReceivedMove(benchmark::State& state) {
  const Exchange exchange = MiddleGame();
  bool ok = false;
  for (auto _ : state) {
    const keth::mail::MoveCheckResult result =
        keth::mail::CheckReceivedMove(exchange.sent, exchange.received, "ALPHA");
    ok = result.ok;
    benchmark::DoNotOptimize(result);
  }
  state.counters["accepted"] = ok ? 1 : 0;
}
BENCHMARK(BM_CheckReceivedMove)->Unit(benchmark::kMicrosecond);

void BM_NoLegalMoveNotice(benchmark::State& state) {
  const Exchange exchange = MiddleGame();
  for (auto _ : state) {
    benchmark::DoNotOptimize(keth::mail::NoLegalMoveNotice(exchange.received));
  }
}
BENCHMARK(BM_NoLegalMoveNotice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
