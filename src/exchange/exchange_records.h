// The inbound and outbound exchange records "\KETH\KETH-IN.DAT" and "\KETH\KETH-OUT.DAT"
// with their fixed field offsets.
#pragma once

#include <string>

namespace keth {

struct Game;

inline constexpr const char* kInboundPath = "\\KETH\\KETH-IN.DAT";
inline constexpr const char* kOutboundPath = "\\KETH\\KETH-OUT.DAT";

struct RecordField {
  int offset;
  int width;
};
inline constexpr RecordField kPacketName{0, 12};
inline constexpr RecordField kMessageKind{40, 25};
inline constexpr RecordField kSenderName{65, 25};
inline constexpr RecordField kInMessageText{146, 1500};
inline constexpr RecordField kBbsCColumn{1673, 3};
inline constexpr RecordField kOutMessageText{0, 1500};
inline constexpr RecordField kAddresseeName{1500, 25};
inline constexpr RecordField kReplyStatus{1525, 1};

// A field of a record as it stands, and stored: cut to its width or padded with blanks.
std::string FieldText(const std::string& record, RecordField field);
void StoreField(std::string& record, RecordField field, const std::string& text);

void ReadInRecord(Game& game);
void UpdateInRecord(Game& game, const std::string& packetName, const std::string& cColumn);
void WriteOutRecord(Game& game, const std::string& messageText, const std::string& addressee,
                    const std::string& status);
// The outbound record that tells the companion the player cancelled.
void WriteCancelRecord(Game& game);

}  // namespace keth
