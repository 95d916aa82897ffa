// The sound log: one line per sound as it starts playing, "tone HZ SECONDS",
// "rest SECONDS" or "beep", written to the file named by KETH_SOUNDLOG.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "machine/sound_queue.h"

namespace keth {

// A number with up to nine decimals, trailing zeros and a bare point removed:
// 0.109375, 0.015625, 440, 0.166666667.
std::string FormatLogNumber(double value);

// The log line of a sound, without a line end.
std::string SoundLogLine(const Sound& sound);

// The log file; a log without a path writes nothing.
class SoundLog {
 public:
  SoundLog() = default;
  ~SoundLog();
  SoundLog(const SoundLog&) = delete;
  SoundLog& operator=(const SoundLog&) = delete;

  // Creates (or empties) the file; false with a message when it cannot be written.
  bool Open(const std::filesystem::path& path, std::string* error);
  void Write(const Sound& sound);
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace keth
