// Reading long configuration files: the reads a run by mail makes of the file at start-up,
// and keth-cfg's table, on sparse files of up to the 16 777 215 records a file can count.
#include "players/config_file.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cfg_commands.h"
#include "game/game.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/quiet_host.h"
#include "players/config_records.h"

namespace {

namespace fs = std::filesystem;

using keth::QuietHost;

// A drive whose configuration file holds a station's six records and then zero records
// up to `records` in all: a sparse file, which takes no room on the disk.
class SparseStation {
 public:
  explicit SparseStation(long records) {
    std::string pattern = (fs::temp_directory_path() / "keth-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    fs::create_directories(folder_ / "KETH");
    const fs::path file = folder_ / "KETH" / "KETH-CFG.DAT";
    std::ofstream(file, std::ios::binary)
        << keth::SoundRecord("OFF") << keth::LocalUserRecord("ALPHA")
        << keth::SettingRecord('P', "\\FACES\\") << keth::PortraitRecord('N', "ALPHA", "ALPHA")
        << "RN" + std::string(78, ' ') << keth::PortraitRecord('N', "BRAVO", "BRAVO");
    fs::resize_file(file, static_cast<std::uintmax_t>(records) * keth::kConfigRecordLength);
  }
  ~SparseStation() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

long PeakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What a run by mail reads of the file before the move prompt: the portraits of both
// players (portrait directory and portrait list each), the local user three times and
// the sound option once.
void BM_MailRunConfigReads(benchmark::State& state) {
  SparseStation station(state.range(0));
  QuietHost host;
  keth::Machine machine(host, station.folder(), "C:\\ART\\");
  keth::Game game(machine);
  for (auto _ : state) {
    for (int player = 1; player <= 2; ++player) {
      keth::ReadPathSettings(game);
      benchmark::DoNotOptimize(keth::LoadFaceList(game).count);
    }
    for (int i = 0; i < 3; ++i) keth::ReadLocalUserName(game);
    keth::ReadSoundSetting(game);
  }
  state.counters["records"] = static_cast<double>(state.range(0));
  state.counters["ns_per_record_read"] = benchmark::Counter(
      4.0 * static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MailRunConfigReads)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(1310726)
    ->Arg(16777215)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The output goes nowhere: only the reading and the table's making are measured.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

void BM_KethCfgShow(benchmark::State& state) {
  SparseStation station(state.range(0));
  QuietHost host;
  keth::Machine machine(host, station.folder(), "");
  keth::Game game(machine);
  NullBuffer nothing;
  std::ostream out(&nothing);
  for (auto _ : state) {
    benchmark::DoNotOptimize(keth::cfg::RunCfgCommand(game, {"show"}, out, out));
  }
  state.counters["records"] = static_cast<double>(state.range(0));
  state.counters["peak_memory_MiB"] = static_cast<double>(PeakMemoryKiB()) / 1024.0;
}
BENCHMARK(BM_KethCfgShow)
    ->Arg(100)
    ->Arg(1310726)
    ->Arg(16777215)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
