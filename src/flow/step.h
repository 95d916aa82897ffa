// Flow steps that hand over to one another run on a trampoline: each step returns the
// next one, so any number of games and turns in one run use constant stack.
#pragma once

namespace keth {

struct Game;

struct Step {
  using Fn = Step (*)(Game&);
  Fn fn = nullptr;  // nullptr: no further step
};

// Runs steps until one returns no next step (or EndProgram throws ProgramEnd).
inline void RunSteps(Game& game, Step step) {
  while (step.fn != nullptr) step = step.fn(game);
}

}  // namespace keth
