// Looking positions up in the endgame tables, the order the slices are made in, and the
// tables as bytes.
#include "engine/endgame_tables.h"

#include <cstring>

namespace keth::engine {

using bitboard::Position;
using bitboard::Rules;

namespace {

constexpr char kMagic[8] = {'K', 'E', 'T', 'H', 'E', 'G', 'T', '1'};
// One more than the largest count, so that each of the four counts, 0 to 5, is one digit in base
// 6.
constexpr int kKeyBase = EndgameTables::kMostPieces + 1;

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  // The multiplication after each byte makes the result depend on the order of the bytes. Unsigned
  // overflow wraps, which is well defined.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

void PutNumber(std::string& out, std::uint64_t value) {
  // The lowest byte goes first whatever the machine's own byte order, so the bytes can be read
  // back on another platform.
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
std::uint64_t GetNumber(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  // The cast to unsigned char stops bytes of 0x80 and above from being sign-extended over the
  // higher ones. The caller must make sure that eight bytes exist from `at` on.
  for (int i = 0; i < 8; ++i)
    value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

}  // namespace

std::uint8_t EncodeTableValue(const TableValue& value) {
  if (value.kind == TableValue::Kind::Draw) return 0;
  // The kind is not stored, since the parity of the plies gives it: a win in 3 becomes 4, a loss
  // in 4 becomes 5 and a loss in 0 becomes 1, apart from the draw's 0. Plies above 254 would not
  // fit in the byte.
  return static_cast<std::uint8_t>(1 + value.plies);
}

TableValue DecodeTableValue(std::uint8_t byte) {
  if (byte == 0) return {};
  const int plies = byte - 1;
  // The game ends with the loser to move, so a win is an odd number of plies away and a loss an
  // even one.
  return {plies % 2 == 1 ? TableValue::Kind::Win : TableValue::Kind::Loss, plies};
}

std::vector<Material> EndgameTables::BuildOrder(int pieces) {
  std::vector<Material> order;
  for (int total = 2; total <= pieces; ++total) {
    for (int men = 0; men <= total; ++men) {
      // Both sides get at least one piece, so bare sides have no slice. For 2 pieces the order is
      // king v king, king v man, man v king, man v man.
      for (int mover = 1; mover < total; ++mover) {
        const int other = total - mover;
        for (int moverMen = 0; moverMen <= mover; ++moverMen) {
          const int otherMen = men - moverMen;
          if (otherMen < 0 || otherMen > other) continue;
          order.push_back({moverMen, mover - moverMen, otherMen, other - otherMen});
        }
      }
    }
  }
  return order;
}

int EndgameTables::Key(const Material& m) {
  // Reads the four counts as base-6 digits: 2 men 1 king v 1 king gives ((2 * 6 + 1) * 6 + 0) * 6
  // + 1 = 469. Keys are unique only while no count exceeds 5.
  return ((m.moverMen * kKeyBase + m.moverKings) * kKeyBase + m.otherMen) * kKeyBase + m.otherKings;
}

const EndgameTables::Slice* EndgameTables::SliceFor(const Material& material) const {
  const int key = Key(material);
  // The size test also covers tables without any slice, where sliceOfKey_ is still empty.
  if (key < 0 || key >= static_cast<int>(sliceOfKey_.size()) || sliceOfKey_[key] < 0)
    return nullptr;
  return &slices_[sliceOfKey_[key]];
}

void EndgameTables::Add(Slice slice) {
  if (sliceOfKey_.empty()) sliceOfKey_.assign(kKeyBase * kKeyBase * kKeyBase * kKeyBase, -1);
  // The key must be read before the slice is moved from, and the size before the push is the slot
  // the slice will take.
  sliceOfKey_[Key(slice.index.material())] = static_cast<int>(slices_.size());
  slices_.push_back(std::move(slice));
}

std::uint64_t EndgameTables::PositionCount() const {
  std::uint64_t count = 0;
  for (const Slice& slice : slices_) count += slice.values.size();
  return count;
}

bool EndgameTables::Covers(const Position& position) const {
  return position.black != 0 && position.white != 0 && position.PieceCount() <= pieces_;
}

TableValue EndgameTables::Probe(const Position& position) const {
  // Values are stored for the side to move, so mirroring the position needs no change to the value
  // found.
  const Position normal = MoverAsBlack(position);
  const Slice* slice = SliceFor(MaterialOf(normal));
  // A missing slice reads as a draw, the same as a real one; callers who need to tell them apart
  // must ask Covers first.
  if (slice == nullptr) return {};
  return DecodeTableValue(slice->values[slice->index.IndexOf(normal)]);
}

std::string EndgameTables::Serialize() const {
  std::string out(kMagic, sizeof kMagic);
  out += static_cast<char>(rules_ == Rules::Keth ? 'k' : 'e');
  out += static_cast<char>(pieces_);
  PutNumber(out, slices_.size());
  for (const Slice& slice : slices_) {
    const Material& m = slice.index.material();
    for (int count : {m.moverMen, m.moverKings, m.otherMen, m.otherKings})
      out += static_cast<char>(count);
    PutNumber(out, slice.values.size());
    out.append(reinterpret_cast<const char*>(slice.values.data()), slice.values.size());
  }
  // The sum is taken over everything written so far, before its own eight bytes are appended.
  PutNumber(out, Checksum(out));
  return out;
}

std::optional<EndgameTables> EndgameTables::Deserialize(std::string_view bytes, Rules rules,
                                                        int pieces, std::string& error) {
  // Magic, one byte for the rules, one for the pieces and eight for the number of slices: 18
  // bytes, so with the checksum no valid file is shorter than 26.
  const std::size_t headerSize = sizeof kMagic + 2 + 8;
  if (bytes.size() < headerSize + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not an endgame table file";
    return std::nullopt;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  if (GetNumber(bytes, bytes.size() - 8) != Checksum(body)) {
    error = "the checksum does not match: the file is damaged";
    return std::nullopt;
  }
  if (body[sizeof kMagic] != (rules == Rules::Keth ? 'k' : 'e') ||
      body[sizeof kMagic + 1] != pieces) {
    error = "the file holds tables of other rules or another number of pieces";
    return std::nullopt;
  }
  const std::vector<Material> order = BuildOrder(pieces);
  if (GetNumber(body, sizeof kMagic + 2) != order.size()) {
    error = "the file holds another set of tables";
    return std::nullopt;
  }
  EndgameTables tables;
  tables.rules_ = rules;
  tables.pieces_ = pieces;
  std::size_t at = headerSize;
  for (const Material& material : order) {
    SliceIndex index(material);
    // A slice header is four count bytes and an eight-byte length. Stopping short here is not a
    // success: the test after the loop finds too few slices and reports the error.
    if (body.size() < at + 12) break;
    const Material stored{body[at], body[at + 1], body[at + 2], body[at + 3]};
    // The remaining size is compared before the values are copied, and the subtraction cannot wrap
    // because the 12 header bytes are known to be there.
    if (!(stored == material) || GetNumber(body, at + 4) != index.size() ||
        body.size() - (at + 12) < index.size()) {
      error = "the file's tables are not the ones expected";
      return std::nullopt;
    }
    at += 12;
    const auto* data = reinterpret_cast<const std::uint8_t*>(body.data() + at);
    tables.Add({index, std::vector<std::uint8_t>(data, data + index.size())});
    at += index.size();
  }
  // Refuses bytes left over after the last slice as well as slices that are absent.
  if (at != body.size() || tables.slices_.size() != order.size()) {
    error = "the file's tables are not the ones expected";
    return std::nullopt;
  }
  return tables;
}

}  // namespace keth::engine
