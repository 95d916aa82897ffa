// Building the configuration records the game only reads, and whole-record access to the
// configuration file, open-use-close like every other access.
#include "players/config_records.h"

#include <algorithm>

#include "game/game.h"
#include "machine/machine.h"
#include "players/config_file.h"

namespace keth {

namespace {

std::string Fit(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

std::string Complete(std::string record) {
  record.resize(kConfigRecordLength, ' ');
  return record;
}

}  // namespace

std::string SoundRecord(const std::string& option) {
  return Complete("O" + Fit(option, kConfigNameWidth));
}

std::string LocalUserRecord(const std::string& name) {
  return Complete("A" + Fit(name, kConfigNameWidth));
}

std::string PortraitRecord(char status, const std::string& name, const std::string& base) {
  return Complete(std::string("C") + status + Fit(name, kConfigNameWidth) +
                  Fit(base, kPortraitBaseWidth));
}

std::string BbsRecord(const BbsFields& f) {
  return Complete(std::string(1, f.kind) + f.status + Fit(f.name, kBbsNameWidth) +
                  Fit(f.format, kBbsFormatWidth) + Fit(f.cColumn, kBbsCColumnWidth) +
                  Fit(f.packer, kBbsPackerWidth) + Fit(f.unpacker, kBbsPackerWidth) +
                  Fit(f.description, kBbsDescriptionWidth));
}

BbsFields BbsFieldsOf(const std::string& record) {
  const std::string r = Complete(record);
  BbsFields f;
  f.kind = r[0];
  f.status = r[1];
  f.name = RecordBytes(r, 2, 9);
  f.format = RecordBytes(r, 10, 19);
  f.cColumn = RecordBytes(r, 20, 22);
  f.packer = RecordBytes(r, 23, 30);
  f.unpacker = RecordBytes(r, 31, 38);
  f.description = RecordBytes(r, 39, 58);
  return f;
}

std::string SettingRecord(char kind, const std::string& text) {
  return Complete(std::string(1, kind) + Fit(text, kSettingTextWidth));
}

// 256 records (20 KiB) a window, read with one read of a 20 480-byte block.
constexpr std::size_t kWindowRecords = 256;
constexpr int kWindowBytes = static_cast<int>(kWindowRecords) * kConfigRecordLength;

ConfigRecords::ConfigRecords(Game& game) : game_(game) {
  Machine& m = game.m;
  m.OpenRecordFile(kConfigPath, 1, kConfigRecordLength);
  count_ = static_cast<std::size_t>(ConfigRecordCount(m.FileLength(1)));
  m.CloseAllFiles();
}

void ConfigRecords::Load(std::size_t index) const {
  windowFirst_ = index - index % kWindowRecords;
  windowRecords_ = std::min(kWindowRecords, count_ - windowFirst_);
  window_.assign(kWindowBytes, ' ');
  Machine& m = game_.m;
  m.OpenRecordFile(kConfigPath, 1, kWindowBytes);
  m.ReadRecord(static_cast<long>(windowFirst_ / kWindowRecords) + 1, window_);
  m.CloseAllFiles();
}

std::string ConfigRecords::operator[](std::size_t index) const {
  if (index >= count_) return std::string(kConfigRecordLength, '\0');
  if (index < windowFirst_ || index >= windowFirst_ + windowRecords_) Load(index);
  return window_.substr((index - windowFirst_) * kConfigRecordLength, kConfigRecordLength);
}

ConfigRecords ReadConfigRecords(Game& game) {
  return ConfigRecords(game);
}

void WriteConfigRecordAt(Game& game, long number, const std::string& record) {
  Machine& m = game.m;
  m.OpenRecordFile(kConfigPath, 1, kConfigRecordLength);
  m.WriteRecord(number, Complete(record));
  m.CloseAllFiles();
}

std::string RecordBytes(const std::string& record, std::size_t first, std::size_t last) {
  if (first >= record.size()) return std::string();
  return record.substr(first, last - first + 1);
}

}  // namespace keth
