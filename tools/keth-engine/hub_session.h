// keth-engine's Hub protocol session: commands line by line, the settings, position and
// limits, each search on a thread of its own so that stop, ping and quit are answered.
#pragma once

#include <atomic>
#include <filesystem>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "hub_line.h"

namespace keth::hub {

struct HubOptions {
  std::filesystem::path tableFolder;  // where endgame tables are read and saved
  bool useTables = true;              // the starting value of the "tables" parameter
  int tablePieces = 4;                // the most pieces of the tables
};

class HubSession {
 public:
  // Replies go to `out`; progress of slow work (building tables) to `log`.
  HubSession(std::ostream& out, std::ostream& log, const HubOptions& options);
  ~HubSession();

  // Handles one line. False once "quit" has been handled.
  bool Handle(std::string_view text);
  // Stops a search that runs and waits for its reply (end of input, or quit).
  void Finish();

 private:
  void Send(const std::string& line);
  void Error(const std::string& message);
  void Hello();
  void SetParam(const HubLine& line);
  void Init();
  void SetPosition(const HubLine& line);
  void SetLevel(const HubLine& line);
  void Go(const HubLine& line);
  void Stop();
  bool Busy();
  void EnsureTables();
  void SendInfo(const engine::SearchInfo& info);
  void SendDone(const engine::SearchResult& result);

  std::ostream& out_;
  std::ostream& log_;
  HubOptions options_;
  std::mutex outMutex_;
  engine::Engine engine_;
  bool useTables_ = true;
  std::optional<bitboard::Position> position_;
  std::vector<bitboard::Position> history_;
  engine::SearchLimits limits_;
  std::atomic<bool> searching_ = false;  // a search runs and has not been asked to stop
  std::jthread search_;
};

// Runs a whole session on `in` until "quit" or the end of input; returns the exit status.
int RunHubSession(std::istream& in, std::ostream& out, std::ostream& log,
                  const HubOptions& options);

}  // namespace keth::hub
