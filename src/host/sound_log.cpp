// Formatting and writing of the sound log.
#include "host/sound_log.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace keth {

// Turns each sound into one line of text and writes it to a file the log owns, with Write doing
// nothing until Open has succeeded.
std::string FormatLogNumber(double value) {
  if (!std::isfinite(value)) return value > 0 ? "inf" : (value < 0 ? "-inf" : "nan");
  char text[64];
  std::snprintf(text, sizeof text, "%.9f", value);
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  // The point stopped the loop above, so 440.000000000 is now "440." and keeps its own last zero.
  if (!out.empty() && out.back() == '.') out.pop_back();
  // A tiny negative such as -0.0000000001 rounds to -0.000000000 and is stripped to "-0".
  if (out == "-0") out = "0";
  return out;
}

std::string SoundLogLine(const Sound& sound) {
  switch (sound.kind) {
    case Sound::Kind::Tone:
      return "tone " + FormatLogNumber(sound.hz) + " " + FormatLogNumber(sound.seconds);
    case Sound::Kind::Rest:
      return "rest " + FormatLogNumber(sound.seconds);
    case Sound::Kind::Beep:
      return "beep";
  }
  return "";
}

SoundLog::~SoundLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SoundLog::Open(const std::filesystem::path& path, std::string* error) {
  // Closing first lets a log be reopened without leaking the earlier file.
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr && error != nullptr) {
    *error = "cannot write the sound log " + path.string() + ": " + std::strerror(errno);
  }
  return file_ != nullptr;
}

void SoundLog::Write(const Sound& sound) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%s\n", SoundLogLine(sound).c_str());
  // Flushed line by line, so lines already written survive if the program dies.
  std::fflush(file_);
}

}  // namespace keth
