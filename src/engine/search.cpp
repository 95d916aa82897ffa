// The search itself. Everything a run needs lives in one State, so searchers share
// nothing but the transposition table they are given and may run side by side.
#include "engine/search.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/position_hash.h"

namespace keth::engine {

using bitboard::Move;
using bitboard::MoveList;
using bitboard::Position;
using Clock = std::chrono::steady_clock;

namespace {

// Searches a position deeper and deeper until a limit, a stop request or a decided score ends the
// run. Run resets the State, lays down the keys of the game so far and calls Node once or more for
// each depth; Node calls itself on each child and hands over to Quiesce when its depth is used up.
// Scores are seen from the side to move, so a child's score is negated and its window swapped.
// Rows of the State indexed by ply belong to the current path, and a node fills in its child's
// reversibleFrom before descending. Once `aborted` is set each level returns 0, which its caller
// must throw away.
constexpr int kInfinity = kMate + 1;
constexpr int kTaken = std::numeric_limits<int>::min();  // a move already searched, when ordering

// In the search a won or lost score counts plies from the root, in the table from the stored
// position, so an entry holds at whatever ply the position turns up. A win 11 plies from the root,
// 29989, seen at ply 5 is stored as 29994; read back at ply 3 it becomes 29991.
int ToTable(int score, int ply) {
  if (score > kMateBound) return score + ply;
  if (score < -kMateBound) return score - ply;
  return score;
}
int FromTable(int score, int ply) {
  if (score > kMateBound) return score - ply;
  if (score < -kMateBound) return score + ply;
  return score;
}

// A move that changes the men or the number of pieces can never be taken back, so no
// position before it can come again.
bool Irreversible(const Move& move) {
  return move.IsCapture() || !move.MovesKing();
}
// The game history gives positions and not moves, so this compares the men of each side and the
// total count. The count is needed too: a king taken by a king leaves both sets of men unchanged.
bool IrreversibleBetween(const Position& before, const Position& after) {
  return (before.black & ~before.kings) != (after.black & ~after.kings) ||
         (before.white & ~before.kings) != (after.white & ~after.kings) ||
         before.PieceCount() != after.PieceCount();
}

}  // namespace

int TableScore(const TableValue& value, int ply) {
  // The plies already played add to those the table gives: a win in 3 found at ply 4 scores 30000
  // - 7 = 29993, so quicker wins score higher and slower losses less badly.
  switch (value.kind) {
    case TableValue::Kind::Win:
      return kMate - (ply + value.plies);
    case TableValue::Kind::Loss:
      return -kMate + (ply + value.plies);
    case TableValue::Kind::Draw:
      break;
  }
  return 0;
}

struct Searcher::State {
  State(TranspositionTable& t, const SearchSetup& s) : table(t), setup(s) {}

  // Held by reference, and `setup.tables` is a plain pointer: both must outlive the searcher.
  TranspositionTable& table;
  SearchSetup setup;

  SearchLimits limits;
  std::stop_token stop;
  Clock::time_point start;
  double hardSeconds = 0;
  double softSeconds = 0;
  std::uint64_t nodes = 0;
  std::uint64_t nodeLimit = 0;
  bool aborted = false;
  int selectiveDepth = 0;

  // Keys of the game's positions before the root, then of the positions on the search
  // path; `reversibleFrom[ply]` is where the keys a position may repeat begin.
  std::vector<std::uint64_t> keys;
  // Index of the root in `keys`; the position at ply p stands at base + p.
  std::size_t base = 0;
  std::array<std::size_t, kMaxPly + 1> reversibleFrom{};

  std::array<std::array<Move, 2>, kMaxPly + 1> killers{};
  std::array<std::array<std::array<int, 32>, 32>, 2> history{};
  // Row `ply` holds the best line from that ply on, at absolute indices ply up to pvLength[ply],
  // so a child's row copies into its parent's without shifting.
  std::array<std::array<Move, kMaxPly + 1>, kMaxPly + 1> pv{};
  std::array<int, kMaxPly + 1> pvLength{};

  int rootBest = -1;  // index of the best root move found so far in this iteration

  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

  // Only the hard limit stops a search midway; the soft one is read by Run between iterations.
  // Zero hard seconds mean no clock.
  void CheckLimits() {
    if (stop.stop_requested()) aborted = true;
    if (hardSeconds > 0 && Elapsed() >= hardSeconds) aborted = true;
  }

  // The noise comes from the key and not from a random generator, so a position gets the same
  // error each time it is reached. With noise 10 the remainder is 0 to 20, and the shift makes it
  // -10 to 10.
  int Eval(const Position& p, std::uint64_t key) const {
    int score = Evaluate(p, setup.weights);
    const int noise = setup.handicap.noise;
    if (noise > 0)
      score += static_cast<int>(Mix(key ^ 0x2545F4914F6CDD1DULL) % (2 * noise + 1)) - noise;
    return score;
  }

  const EndgameTables* Tables() const { return setup.handicap.useTables ? setup.tables : nullptr; }

  // The same side is to move only at even distances, hence steps of two. With `at` 10 and a start
  // of 5 it compares 8 and 6, then stops; testing before subtracting keeps the unsigned index from
  // running below the start. One earlier occurrence is enough.
  bool Repeated(int ply) const {
    const std::size_t at = base + ply;
    const std::uint64_t key = keys[at];
    for (std::size_t i = at; i >= reversibleFrom[ply] + 2;) {
      i -= 2;
      if (keys[i] == key) return true;
    }
    return false;
  }

  // The node limit is tested at each node, so it strikes at an exact count; the clock and the stop
  // request only every 1024 nodes, to keep their cost down.
  bool CountNode() {
    ++nodes;
    if (nodeLimit != 0 && nodes >= nodeLimit) aborted = true;
    if ((nodes & 1023) == 0) CheckLimits();
    return aborted;
  }

  int Quiesce(const Position& p, int alpha, int beta, int ply, int threatBudget);
  int Node(const Position& p, int depth, int alpha, int beta, int ply, bool pvNode);
  void Order(const Position& p, const MoveList& moves, int ttIndex, int ply,
             std::array<int, MoveList::kCapacity>& scores) const;
  void PlanTime();
};

// The scores form bands: table move, captures, the two killers, then the rest. History is capped
// at 65536 and crowning adds 131072, together 196608, still below the second killer's 262144. Node
// relies on that gap to tell late quiet moves from killers.
void Searcher::State::Order(const Position& p, const MoveList& moves, int ttIndex, int ply,
                            std::array<int, MoveList::kCapacity>& scores) const {
  const int side = static_cast<int>(p.toMove);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    int score = 0;
    if (static_cast<int>(i) == ttIndex) {
      score = 1 << 30;
    } else if (m.IsCapture()) {
      score = (1 << 20) + 100 * m.hops + 50 * bitboard::Count(m.capturedKings);
    } else if (killers[ply][0].SameMove(m) && killers[ply][0].hops != 0) {
      score = 1 << 19;
    } else if (killers[ply][1].SameMove(m) && killers[ply][1].hops != 0) {
      score = 1 << 18;
    } else {
      score = history[side][m.from][m.to] + (m.Crowns() ? (1 << 17) : 0);
    }
    scores[i] = score;
  }
}

// Where a capture is on, the evaluation is not offered as a choice and the moves must be played
// out. Without one the evaluation stands, unless a capture threatens and the budget allows one
// round of all moves; the budget then drops, so such rounds cannot follow one another without end.
int Searcher::State::Quiesce(const Position& p, int alpha, int beta, int ply, int threatBudget) {
  if (CountNode()) return 0;
  selectiveDepth = std::max(selectiveDepth, ply);
  const std::uint64_t key = PositionKey(p);
  if (ply >= kMaxPly) return Eval(p, key);
  if (const EndgameTables* tables = Tables(); tables != nullptr && tables->Covers(p)) {
    return TableScore(tables->Probe(p), ply);
  }
  MoveList moves;
  const bool mustCapture = bitboard::HasCapture(p);
  int best = -kInfinity;
  if (!mustCapture) {
    // A side without a move has lost, so this must come before the evaluation.
    if (bitboard::CountMoves(p, setup.rules) == 0) return -kMate + ply;
    best = Eval(p, key);
    const bool threatened =
        threatBudget > 0 && setup.quiescenceThreats && bitboard::ThreatensCapture(p);
    // An evaluation one and a half men above beta is taken as it is, threat or not, which spares
    // the extra round.
    if (!threatened || best >= beta + 150) return best;
    // A capture threatens: standing pat is only a guess, so look at the moves instead.
    --threatBudget;
    best = -kInfinity;
  }
  bitboard::GenerateMoves(p, setup.rules, moves);
  for (const Move& move : moves) {
    const int score = -Quiesce(bitboard::Played(p, move), -beta, -alpha, ply + 1, threatBudget);
    if (aborted) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        if (alpha >= beta) break;
      }
    }
  }
  return best;
}

int Searcher::State::Node(const Position& p, int depth, int alpha, int beta, int ply, bool pvNode) {
  // Set before any return, so a node that leaves early shows its parent an empty line and not one
  // left by a sibling.
  pvLength[ply] = ply;
  const std::uint64_t key = PositionKey(p);
  keys.resize(base + ply + 1);
  keys[base + ply] = key;
  if (ply > 0) {
    // Tested before the table lookup, because the key knows nothing of the path that led here. The
    // root is exempt, since it must yield a move.
    if (Repeated(ply)) return 0;
    // No result here can be worse than having lost now or better than winning with the next move.
    // If a win in 3 plies (29997) is already in hand, a node at ply 3 can reach 29996 at best and
    // is cut at once.
    alpha = std::max(alpha, -kMate + ply);
    beta = std::min(beta, kMate - ply - 1);
    if (alpha >= beta) return alpha;
  }
  // Comes before CountNode because Quiesce counts the position itself. The ply test keeps the
  // indices at ply + 1 inside the arrays.
  if (depth <= 0 || ply >= kMaxPly - 1) return Quiesce(p, alpha, beta, ply, 1);
  if (CountNode()) return 0;
  selectiveDepth = std::max(selectiveDepth, ply);
  if (const EndgameTables* tables = Tables(); ply > 0 && tables != nullptr && tables->Covers(p)) {
    return TableScore(tables->Probe(p), ply);
  }
  MoveList moves;
  bitboard::GenerateMoves(p, setup.rules, moves);
  if (moves.empty()) return -kMate + ply;
  // The first move speaks for the whole list: this counts on the generator giving either captures
  // only or none.
  const bool captures = moves[0].IsCapture();
  // The ply bound matters: in a long run of forced moves the depth would not fall, and nothing
  // else here would end it before the last plies.
  if (moves.size() == 1 && ply < kMaxPly - 16) ++depth;  // a forced move costs no depth

  int ttIndex = -1;
  if (const TableEntry* entry = table.Find(key)) {
    ttIndex = entry->move - 1;
    // The stored index is only as good as the key match, so one beyond this list is dropped before
    // it is used.
    if (ttIndex >= static_cast<int>(moves.size())) ttIndex = -1;
    // A node on the principal line takes only the move from the table: returning its score would
    // leave the line cut short here.
    if (!pvNode && entry->depth >= depth) {
      const int score = FromTable(entry->score, ply);
      if (entry->bound == Bound::Exact) return score;
      if (entry->bound == Bound::Lower && score >= beta) return score;
      if (entry->bound == Bound::Upper && score <= alpha) return score;
    }
  }

  std::array<int, MoveList::kCapacity> scores;
  Order(p, moves, ttIndex, ply, scores);
  const int alphaAtStart = alpha;
  int best = -kInfinity;
  int bestIndex = -1;
  const int side = static_cast<int>(p.toMove);
  for (std::size_t n = 0; n < moves.size(); ++n) {
    // The best of the moves not yet searched; the list keeps its generated order, whose
    // indices the table stores.
    std::size_t pick = 0;
    // Picks the highest score anew each round instead of sorting, as a cutoff often makes the rest
    // needless. Moves already searched hold the lowest int, so they lose to any other; among
    // equals the earlier generated move wins.
    for (std::size_t j = 1; j < moves.size(); ++j) {
      if (scores[j] > scores[pick]) pick = j;
    }
    const int pickScore = scores[pick];
    scores[pick] = kTaken;
    const Move& move = moves[pick];
    const Position child = bitboard::Played(p, move);
    table.Prefetch(PositionKey(child));
    // After an irreversible move the child's own key is the first that later positions can repeat;
    // otherwise the parent's start carries on.
    reversibleFrom[ply + 1] = Irreversible(move) ? base + ply + 1 : reversibleFrom[ply];
    int score;
    if (n == 0) {
      score = -Node(child, depth - 1, -beta, -alpha, ply + 1, pvNode);
    } else {
      int reduction = 0;
      const bool quiet = !captures && !move.Crowns() && pickScore < (1 << 18);
      // At depth 5 the ninth move is searched with 2 plies left instead of 4. The score bound in
      // `quiet` exempts the table move and the killers.
      if (depth >= 3 && n >= 3 && quiet) reduction = (n >= 8 && depth >= 5) ? 2 : 1;
      // A window one point wide only asks whether the move beats alpha. If a reduced search says
      // yes, it is repeated at full depth; if the score also lies below beta, the open window
      // finds its true value.
      score = -Node(child, depth - 1 - reduction, -alpha - 1, -alpha, ply + 1, false);
      if (!aborted && score > alpha && reduction > 0) {
        score = -Node(child, depth - 1, -alpha - 1, -alpha, ply + 1, false);
      }
      if (!aborted && score > alpha && score < beta) {
        score = -Node(child, depth - 1, -beta, -alpha, ply + 1, true);
      }
    }
    // Must precede each use of `score`: an aborted child returns 0, which would otherwise pass for
    // a draw and reach the table.
    if (aborted) return 0;
    // `best` may stay below alpha, so a node that fails low still stores a tighter bound and a
    // move to try first.
    if (score <= best) continue;
    best = score;
    bestIndex = static_cast<int>(pick);
    if (score <= alpha) continue;
    alpha = score;
    if (ply == 0) rootBest = bestIndex;
    pv[ply][ply] = move;
    for (int i = ply + 1; i < pvLength[ply + 1]; ++i) pv[ply][i] = pv[ply + 1][i];
    pvLength[ply] = std::max(pvLength[ply + 1], ply + 1);
    if (alpha >= beta) {
      if (!captures) {
        // Shifting only for a different move keeps the two killers distinct.
        if (!killers[ply][0].SameMove(move)) {
          killers[ply][1] = killers[ply][0];
          killers[ply][0] = move;
        }
        int& h = history[side][move.from][move.to];
        // Deeper cutoffs weigh more: depth 6 adds 36, depth 2 only 4. The cap keeps history within
        // its band in Order.
        h = std::min(h + depth * depth, 1 << 16);
      }
      break;
    }
  }
  const Bound bound =
      best >= beta ? Bound::Lower : (best > alphaAtStart ? Bound::Exact : Bound::Upper);
  // `depth` includes the extra ply of a forced move, as it does in the comparison at lookup.
  table.Store(key, ToTable(best, ply), depth, bound, bestIndex);
  return best;
}

// Zero for both means no clock. With 60 s left and 1 s increment: usable 59.9, budget 59.9 / 30 +
// 0.8 = 2.8, hard limit 8.4 and soft limit 1.7 seconds. A fixed move time of 1 s gives 0.98 and
// 0.54, and takes precedence over the clock.
void Searcher::State::PlanTime() {
  hardSeconds = 0;
  softSeconds = 0;
  if (limits.infinite) return;
  if (limits.moveTime > 0) {
    hardSeconds = std::max(0.001, limits.moveTime - std::min(0.02, limits.moveTime * 0.05));
    softSeconds = hardSeconds * 0.55;
  } else if (limits.timeLeft > 0) {
    const int moves = limits.movesToGo > 0 ? std::min(limits.movesToGo, 30) : 30;
    const double margin = std::min(0.1, limits.timeLeft * 0.05);
    const double usable = std::max(0.001, limits.timeLeft - margin);
    const double budget = usable / moves + limits.increment * 0.8;
    hardSeconds = std::min(usable * 0.5, budget * 3);
    softSeconds = std::min(hardSeconds, budget) * 0.6;
  }
}

Searcher::Searcher(TranspositionTable& table, const SearchSetup& setup)
    : state_(std::make_unique<State>(table, setup)) {}
Searcher::~Searcher() = default;

namespace {

// The table's verdict on each root move, best first: a win soonest, then a draw, then a
// loss as late as possible.
bool ChooseByTables(const EndgameTables& tables, const Position& root, const MoveList& moves,
                    SearchResult& result) {
  int bestScore = -kInfinity;
  for (const Move& move : moves) {
    const Position child = bitboard::Played(root, move);
    // A child without pieces is a win at once and is not probed. The others are probed without
    // asking Covers, so the tables must cover each position one move from a covered root.
    const int score =
        child.Pieces(child.toMove) == 0 ? kMate - 1 : -TableScore(tables.Probe(child), 1);
    if (score > bestScore) {
      bestScore = score;
      result.best = move;
    }
  }
  result.hasMove = true;
  result.score = bestScore;
  result.fromTables = true;
  result.pv = {result.best};
  return true;
}

}  // namespace

// One run at a time per searcher, as the State is shared between calls. NewSearch on the table is
// not called here and is left to the caller.
SearchResult Searcher::Run(const Position& root, const std::vector<Position>& history,
                           const SearchLimits& limits, std::stop_token stop, const InfoSink& info) {
  State& s = *state_;
  s.limits = limits;
  s.stop = stop;
  s.start = Clock::now();
  s.nodes = 0;
  s.aborted = false;
  s.selectiveDepth = 0;
  s.PlanTime();
  const Handicap& handicap = s.setup.handicap;
  s.nodeLimit = limits.nodes;
  if (handicap.maxNodes != 0 && (s.nodeLimit == 0 || handicap.maxNodes < s.nodeLimit))
    s.nodeLimit = handicap.maxNodes;
  int maxDepth = limits.depth > 0 ? std::min(limits.depth, kMaxPly - 8) : kMaxPly - 8;
  if (handicap.maxDepth > 0) maxDepth = std::min(maxDepth, handicap.maxDepth);
  s.killers = {};
  s.history = {};

  s.keys.clear();
  std::size_t reversibleFrom = 0;
  // With the last irreversible change between positions 6 and 7 of the history, the start is 7. If
  // the move into the root was itself irreversible, the start is the root's own index.
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (i > 0 && IrreversibleBetween(history[i - 1], history[i])) reversibleFrom = i;
    s.keys.push_back(PositionKey(history[i]));
  }
  if (!history.empty() && IrreversibleBetween(history.back(), root))
    reversibleFrom = history.size();
  s.base = s.keys.size();
  s.reversibleFrom[0] = reversibleFrom;

  SearchResult result;
  MoveList moves;
  bitboard::GenerateMoves(root, s.setup.rules, moves);
  if (moves.empty()) return result;
  if (const EndgameTables* tables = s.Tables(); tables != nullptr && tables->Covers(root)) {
    ChooseByTables(*tables, root, moves, result);
    result.seconds = s.Elapsed();
    if (info) info({0, 0, result.score, 0, result.seconds, result.pv});
    return result;
  }
  result.hasMove = true;
  // A legal move is in place before the search, so a run stopped during its first iteration still
  // has an answer.
  result.best = moves[0];
  if (moves.size() == 1 && limits.TimeLimited()) {
    result.pv = {moves[0]};
    return result;
  }

  int score = 0;
  for (int depth = 1; depth <= maxDepth; ++depth) {
    s.rootBest = -1;
    int delta = 40;
    int alpha = -kInfinity;
    int beta = kInfinity;
    // A narrow window around the last score cuts more. From 25 it is -15 to 65; failing low moves
    // alpha to -55, then -175, and a third failure brings delta to 1080, which opens the window
    // fully.
    if (depth >= 5 && std::abs(score) < kMateBound) {
      alpha = score - delta;
      beta = score + delta;
    }
    int found = 0;
    for (;;) {
      found = s.Node(root, depth, alpha, beta, 0, true);
      if (s.aborted) break;
      if (found <= alpha) {
        alpha = std::max(-kInfinity, alpha - delta);
        delta *= 3;
      } else if (found >= beta) {
        beta = std::min(kInfinity, beta + delta);
        delta *= 3;
      } else {
        break;
      }
      if (delta > 1000) {
        alpha = -kInfinity;
        beta = kInfinity;
      }
    }
    if (s.aborted) {
      // A better first move found before the limit struck still counts.
      if (s.rootBest >= 0 && s.pvLength[0] > 0 && s.pv[0][0].SameMove(moves[s.rootBest])) {
        // The pv test is needed because rootBest outlives a repeated search of the same depth,
        // while Node empties the line at its start. Score and depth stay those of the last
        // finished iteration.
        result.best = moves[s.rootBest];
        result.pv.assign(s.pv[0].begin(), s.pv[0].begin() + s.pvLength[0]);
      }
      break;
    }
    score = found;
    result.score = score;
    result.depth = depth;
    result.pv.assign(s.pv[0].begin(), s.pv[0].begin() + s.pvLength[0]);
    if (!result.pv.empty()) result.best = result.pv[0];
    if (info) info({depth, s.selectiveDepth, score, s.nodes, s.Elapsed(), result.pv});
    if (limits.TimeLimited() && !limits.infinite && s.Elapsed() >= s.softSeconds) break;
    // A win in 7 plies (29993) ends the run once depth 10 is finished, leaving a few plies in
    // which a shorter one could show up.
    if (std::abs(score) > kMateBound && depth > kMate - std::abs(score) + 2 && !limits.infinite)
      break;
    if (s.stop.stop_requested()) break;
  }
  result.hasPonder = result.pv.size() >= 2;
  if (result.hasPonder) result.ponder = result.pv[1];
  result.nodes = s.nodes;
  result.seconds = s.Elapsed();
  return result;
}

}  // namespace keth::engine
