// Shared by the fuzz targets: taking values from the fuzzer's bytes, a check that stops
// with a message, a drive folder for the process, and a game on it with keys to type.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/game.h"
#include "machine/machine.h"
#include "support/test_host.h"

namespace keth::fuzz {

namespace fs = std::filesystem;

// A property that does not hold: the input is a finding. abort() lets libFuzzer keep it.
inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// The error texts a platform stop may carry.
inline bool IsMachineText(const std::string& text) {
  static const char* const texts[] = {"File not found",
                                      "Path not found",
                                      "Bad file mode",
                                      "Illegal function call",
                                      "Bad record number",
                                      "Bad record length",
                                      "Disk full",
                                      "Permission denied",
                                      "Path/File access error",
                                      "Bad file name",
                                      "Bad file number",
                                      "Too many files",
                                      "Device I/O error",
                                      "Image file too long for its block"};
  for (const char* known : texts) {
    if (text == known) return true;
  }
  return false;
}

// The fuzzer's bytes, taken from the front: small values for choices, texts up to a
// length, and the rest.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return empty() ? 0 : data_[at_++]; }
  // A number from 0 to limit - 1.
  unsigned Choice(unsigned limit) { return limit == 0 ? 0 : Byte() % limit; }
  // A length-prefixed text of at most `limit` bytes.
  std::string Text(std::size_t limit) {
    const std::size_t length = std::min<std::size_t>(Byte(), limit);
    return Bytes(length);
  }
  std::string Bytes(std::size_t count) {
    const std::size_t n = std::min(count, size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return text;
  }
  std::string Rest() { return Bytes(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The body of a fuzz target: what it does with one input. Every target defines it; the
// entry point libFuzzer calls (entry_point.cpp) hands each input to it.
void FuzzOne(Input& in);

// One drive folder for the whole fuzzing process, removed when it ends. The targets
// rewrite the files they need in it for every input.
class Drive {
 public:
  static Drive& Get() {
    static Drive drive;
    return drive;
  }
  const fs::path& root() const { return root_; }
  void Write(const std::string& relative, const std::string& bytes) const {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) const { return fs::exists(root_ / relative); }
  void Remove(const std::string& relative) const {
    std::error_code ec;
    fs::remove(root_ / relative, ec);
  }

 private:
  // In memory where the host has a tmpfs: the targets write files for every input.
  Drive() : root_(MakeFolder()) { fs::create_directories(root_ / "KETH"); }
  static fs::path MakeFolder() {
    std::error_code ec;
    if (!fs::is_directory("/dev/shm", ec)) return test::MakeTempFolder();
    std::string pattern = "/dev/shm/keth-fuzz-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : test::MakeTempFolder();
  }
  ~Drive() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

// A machine and a game on the process's drive; keys are typed as a person types them,
// and a run that waits once they are used up ends with ScriptedHost::KeysEnded.
struct FuzzGame {
  explicit FuzzGame(const std::string& commandLine = "")
      : machine(host, Drive::Get().root(), commandLine), game(machine) {
    host.patience = 50;
  }
  test::ScriptedHost host;
  Machine machine;
  Game game;
};

}  // namespace keth::fuzz
