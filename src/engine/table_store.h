// Where the endgame tables are kept between runs: one file per rule set in the user's data
// folder, built there on first use (with progress), kept in memory if it cannot be written.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/endgame_tables.h"

namespace keth::engine {

// The pieces the tables hold by default.
constexpr int kDefaultTablePieces = 4;

// $XDG_DATA_HOME/keth/engine, else ~/.local/share/keth/engine; empty when neither is known.
std::filesystem::path DefaultTableFolder();

// "keth-4.egt", "english-4.egt".
std::string TableFileName(bitboard::Rules rules, int pieces);

struct TableLoad {
  std::shared_ptr<const EndgameTables> tables;  // always set
  bool built = false;                           // built in this call rather than read
  bool saved = false;                           // written to the folder
  std::string note;  // what happened, for the user: read, built and saved, or why not saved
};

// Reads the tables from `folder`, or builds them and saves them there. `progress` gets a
// line of text now and then while they are built.
TableLoad LoadOrBuildTables(const std::filesystem::path& folder, bitboard::Rules rules, int pieces,
                            const std::function<void(const std::string&)>& progress = {});

// Only reads: nothing when the file is missing or not valid (`note` says which).
std::shared_ptr<const EndgameTables> ReadTables(const std::filesystem::path& file,
                                                bitboard::Rules rules, int pieces,
                                                std::string& note);

}  // namespace keth::engine
