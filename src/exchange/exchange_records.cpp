// Reading the inbound exchange record, writing back its packet fields for a new game,
// and writing the outbound record with the reply or the cancellation.
#include "exchange/exchange_records.h"

#include <algorithm>

#include "game/game.h"
#include "machine/machine.h"

namespace keth {

// Cuts fixed-width fields out of the exchange records and stores them back, and moves whole
// records between the files and game.mail. Reading and updating leave the record in InRecord,
// while a reply is built in OutRecord before it is written. Each record function opens its file,
// transfers record 1 and closes the files before it returns.
std::string FieldText(const std::string& record, RecordField field) {
  const std::size_t size = record.size();
  // A start past the end would make substr throw, so it is pulled back to the end and a field
  // beyond a short record reads as empty text.
  const std::size_t start = std::min<std::size_t>(field.offset, size);
  return record.substr(start, std::min<std::size_t>(field.width, size - start));
}

void StoreField(std::string& record, RecordField field, const std::string& text) {
  const std::size_t end = static_cast<std::size_t>(field.offset) + field.width;
  // A short record is first filled with blanks, so that the replacement covers the full width and
  // shifts no neighbouring field.
  if (record.size() < end) record.resize(end, ' ');
  std::string value = text.substr(0, std::min<std::size_t>(text.size(), field.width));
  value.resize(field.width, ' ');
  record.replace(field.offset, field.width, value);
}

void ReadInRecord(Game& game) {
  Machine& m = game.m;
  m.OpenRecordFile(kInboundPath, 1, kInRecordLength);
  std::string block(kInRecordLength, '\0');
  m.ReadRecord(1, block);
  game.mail.InRecord = block;
  m.CloseAllFiles();
}

void UpdateInRecord(Game& game, const std::string& packetName, const std::string& cColumn) {
  Machine& m = game.m;
  m.OpenRecordFile(kInboundPath, 1, kInRecordLength);
  std::string block(kInRecordLength, '\0');
  m.ReadRecord(1, block);
  // The rest of the block goes back as it was read.
  StoreField(block, kPacketName, packetName);
  StoreField(block, kBbsCColumn, cColumn);
  m.WriteRecord(1, block);
  game.mail.InRecord = block;
  m.CloseAllFiles();
}

void WriteOutRecord(Game& game, const std::string& messageText, const std::string& addressee,
                    const std::string& status) {
  std::string& record = game.mail.OutRecord;
  record.resize(kOutRecordLength, ' ');
  // The three fields join without a gap (0 to 1499, 1500 to 1524, 1525), so nothing of an earlier
  // reply survives in them.
  StoreField(record, kOutMessageText, messageText);
  StoreField(record, kAddresseeName, addressee);
  StoreField(record, kReplyStatus, status);
  Machine& m = game.m;
  m.OpenRecordFile(kOutboundPath, 1, kOutRecordLength);
  m.WriteRecord(1, record);
  m.CloseAllFiles();
}

void WriteCancelRecord(Game& game) {
  WriteOutRecord(game, "", "", "C");
}

}  // namespace keth
