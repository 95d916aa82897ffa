// The kinds of transport keth-mail knows ("folder"; "mail" joins them), each with the keys
// it needs, the addresses it takes, and how it is opened from the settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/settings.h"
#include "transport/transport.h"

namespace keth::mail {

// What one kind of transport brings: its checks, the values of the BBS record that
// stands for it in the game's configuration file, and its opening.
struct TransportKind {
  std::string name;           // "folder"
  std::string summary;        // one line for --help and the docs
  std::string bbsFormat;      // the BBS record's format field ("FOLDER")
  char bbsKind;               // the BBS record's kind letter, "E" or "T"
  std::string ownAddressKey;  // the key of this station's own address ("address")
  // Throws cfg::Refusal when a key is missing, unknown or holds a bad value.
  void (*check)(const TransportSettings& settings);
  // Throws cfg::Refusal when `address` is not an address of this kind.
  void (*checkAddress)(const std::string& address);
  // The address as a mailbox for the From and To headers.
  std::string (*mailbox)(const TransportSettings& settings, const std::string& address);
  // Throws TransportError.
  std::unique_ptr<Transport> (*open)(const TransportSettings& settings);
};

const std::vector<TransportKind>& TransportKinds();

// The kind of these settings; throws cfg::Refusal for a kind this keth-mail lacks.
const TransportKind& KindOf(const std::string& kind);

// The packer and unpacker fields of every BBS record that stands for a transport.
inline constexpr const char* kBbsPacker = "KETHMAIL";

// Opens the transport; throws TransportError (an unknown kind included).
std::unique_ptr<Transport> OpenTransport(const TransportSettings& settings);

// This station's own address on the transport; "" when the settings lack it.
std::string OwnAddress(const TransportSettings& settings);

}  // namespace keth::mail
