// The whole program state: the machine and the state of every subsystem, handed by
// reference to every procedure. There are no globals, so tests build as many as they like.
#pragma once

#include "board/board_state.h"
#include "flow/flow_state.h"
#include "mail/mail_state.h"
#include "players/config_state.h"
#include "presentation/edit_state.h"
#include "presentation/machine.h"

namespace keth {

struct Game {
  explicit Game(Machine& machine) : m(machine) {}
  Machine& m;
  FlowState flow;
  BoardState board;
  MoveState move;
  ConfigState config;
  EditState edit;
  MailState mail;
};

}  // namespace keth
