// Starting the game keth for one run by mail: the program beside keth-mail, started
// without a shell, with the station as its drive and keth-mail's environment passed on;
// and the exchange records written before and read after the run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace keth::mail {

// The game keth-mail starts: the one beside it (in the build folder), else the installed
// one in the games folder; nothing when neither is there.
std::optional<std::filesystem::path> GameBeside();

// What to say when GameBeside finds nothing.
std::string GameMissingWords();

// How a run of the game ended.
struct GameRun {
  bool started = false;  // false: the program could not be started at all
  int status = -1;       // its exit status; -1 when it did not exit (killed)
  std::string words;     // what happened, in words for the user
  bool ok() const { return started && status == 0; }
};

// Runs `game` with `argument` as its command line, KETH_DRIVE set to `drive` and every
// other variable passed on; waits for it to end.
GameRun RunGame(const std::filesystem::path& game, const std::string& argument,
                const std::filesystem::path& drive);

// The inbound record keth-mail writes: a "NEW GAME" request or a game message.
struct Inbound {
  std::string packetName;
  std::string kind;  // "NEW GAME" or kGameMessageKind
  std::string sender;
  std::string text;
  std::string cColumn;
};
inline constexpr const char* kGameMessageKind = "GAME MESSAGE";

// The 1676 bytes of the record, the reserved bytes blank.
std::string InboundRecordBytes(const Inbound& inbound);

// The outbound record the run left: nothing when there is none or it is too short.
struct Outbound {
  std::string text;       // trailing blanks removed
  std::string addressee;  // trailing blanks removed
  char status = ' ';
};
std::optional<Outbound> OutboundOf(const std::string& bytes);

}  // namespace keth::mail
