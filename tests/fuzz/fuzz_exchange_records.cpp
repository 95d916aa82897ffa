// Fuzz target: the inbound exchange record as a companion might write it (any length),
// read, given its new-game fields, and the outbound record written over an old file: the
// fields land where they belong and no other byte changes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "exchange/exchange_records.h"
#include "exchange/message_text.h"
#include "fuzz_support.h"
#include "machine/texts.h"

namespace keth::fuzz {
namespace {

// Gives the game a fuzzed inbound file to read and update with two new-game fields, then has it
// write an outbound record, comparing both files byte for byte with expectations built here. One
// game serves both halves, inbound first. Both draw on the same short run of choices, so what the
// first consumes shifts what the second gets.
constexpr const char* kIn = "KETH/KETH-IN.DAT";
constexpr const char* kOut = "KETH/KETH-OUT.DAT";

void CheckInbound(Game& game, const std::string& file, Input& in) {
  ReadInRecord(game);
  // A file shorter than a record must read as if NUL bytes followed it: a two-byte file gives
  // those two bytes and 1674 NULs.
  std::string expected = file.substr(0, kInRecordLength);
  expected.resize(kInRecordLength, '\0');
  Check(game.mail.InRecord == expected, "the inbound record is the file's first 1676 bytes");
  SplitMessageText(game, TrimRight(FieldText(game.mail.InRecord, kInMessageText)));
  const std::string packet = in.Text(20), column = in.Text(5);
  UpdateInRecord(game, packet, column);
  const std::string after = Drive::Get().Read(kIn);
  // A 100-byte file must grow to 1676 bytes, while a 2000-byte one keeps its length.
  Check(after.size() == std::max<std::size_t>(file.size(), kInRecordLength),
        "a new game lengthens the inbound file only to one record");
  std::string padded = file;
  padded.resize(after.size(), '\0');
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool field = i < 12 || (i >= 1673 && i < 1676);
    if (!field) Check(after[i] == padded[i], "a new game changes only its two fields");
  }
  // The texts drawn may be longer or shorter than their fields: column "ABCDE" must be stored as
  // "ABC", and "A" as "A" and two blanks.
  std::string packetField = packet.substr(0, 12), columnField = column.substr(0, 3);
  packetField.resize(12, ' ');
  columnField.resize(3, ' ');
  Check(after.compare(0, 12, packetField) == 0, "the packet name is stored cut or padded");
  Check(after.compare(1673, 3, columnField) == 0, "the C column is stored cut or padded");
}

void CheckOutbound(Game& game, Input& in) {
  const std::string old = in.Text(255) + in.Text(255) + in.Text(255);
  const bool fileBefore = in.Choice(2) == 0;
  // The drive outlives each input, so the case without an old file has to delete what an earlier
  // input left.
  if (fileBefore)
    Drive::Get().Write(kOut, old);
  else
    Drive::Get().Remove(kOut);
  const std::string text = in.Text(255) + in.Text(255);
  const std::string addressee = in.Text(40);
  const std::string status = in.Text(2);
  WriteOutRecord(game, text, addressee, status);
  const std::string after = Drive::Get().Read(kOut);
  const std::size_t length =
      fileBefore ? std::max<std::size_t>(old.size(), kOutRecordLength) : kOutRecordLength;
  Check(after.size() == length, "the outbound file holds one record and what lay after it");
  std::string expected(kOutRecordLength, ' ');
  StoreField(expected, kOutMessageText, text);
  StoreField(expected, kAddresseeName, addressee);
  StoreField(expected, kReplyStatus, status);
  Check(after.compare(0, kOutRecordLength, expected) == 0, "the outbound record's fields");
  if (fileBefore && old.size() > kOutRecordLength)
    Check(after.compare(kOutRecordLength, std::string::npos, old, kOutRecordLength) == 0,
          "the bytes after the outbound record stay");
}

}  // namespace
}  // namespace keth::fuzz

void keth::fuzz::FuzzOne(Input& in) {
  // Taken first, because Rest() leaves nothing behind; once these bytes run out, choices read as
  // zero and texts as empty.
  const std::string tail = in.Text(255);  // choices for the new-game fields and the reply
  const std::string file = in.Rest().substr(0, 2 * kInRecordLength);
  Drive::Get().Write(kIn, file);
  FuzzGame g("C:\\ART\\");
  Input choices(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size());
  CheckInbound(g.game, file, choices);
  CheckOutbound(g.game, choices);
}
