// The machine's surroundings: construction, the command line, the end of the program,
// the date and time of day from the host's clock, and the pseudo-random numbers.
#include <bit>
#include <cstdio>
#include <system_error>
#include <utility>

#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/texts.h"

namespace keth {

namespace {

std::filesystem::path AbsoluteRoot(std::filesystem::path root) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(root, ec);
  return ec ? root : absolute.lexically_normal();
}

}  // namespace

Machine::Machine(Host& host, std::filesystem::path driveRoot, std::string commandLine)
    : host_(host),
      driveRoot_(AbsoluteRoot(std::move(driveRoot))),
      commandLine_(std::move(commandLine)) {}

// The game closes its files itself; an open file left by a stop on an error is closed
// by its own destructor.
Machine::~Machine() = default;

std::string Machine::CommandLine() const {
  const std::size_t first = commandLine_.find_first_not_of(' ');
  return Capitals(first == std::string::npos ? std::string() : commandLine_.substr(first));
}

void Machine::EndProgram() {
  host_.StopSound(*this);
  CloseAllFiles();
  throw ProgramEnd{};
}

std::string Machine::DateText() const {
  const LocalTime now = host_.Now();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100,
                now.year % 10000);
  return text;
}

std::string Machine::TimeText() const {
  const LocalTime now = host_.Now();
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                now.second % 100);
  return text;
}

double Machine::SecondsSinceMidnight() const {
  const LocalTime now = host_.Now();
  return now.hour * 3600.0 + now.minute * 60.0 + now.second + now.fraction;
}

void Machine::SeedRandom(double seed) {
  // Every bit of the seed matters, so seeds a fraction of a second apart differ.
  const auto bits = std::bit_cast<std::uint64_t>(seed);
  std::seed_seq sequence{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  random_.seed(sequence);
}

double Machine::RandomFraction() {
  // The top 53 bits as a fraction: at least 0, always below 1.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

}  // namespace keth
