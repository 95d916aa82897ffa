// The self-consistency check of endgame tables: every position's stored value must be the
// one its moves give, looked up in the same tables (or a bare side, which has lost).
#pragma once

#include <functional>
#include <string>

#include "engine/endgame_tables.h"

namespace keth::engine {

struct TableCheck {
  std::uint64_t positions = 0;  // positions checked
  std::uint64_t wins = 0;
  std::uint64_t losses = 0;
  std::uint64_t draws = 0;
  int longestWin = 0;   // plies of the longest win
  std::string problem;  // the first position whose value does not follow; "" none
};

// Checks every slice; `progress` is told each material as it is done.
TableCheck CheckTables(const EndgameTables& tables,
                       const std::function<void(const Material&)>& progress = {});

}  // namespace keth::engine
