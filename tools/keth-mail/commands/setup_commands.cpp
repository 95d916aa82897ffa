// The set-up commands: transports with their BBS records, the address book, and the
// artwork prefix. Values are checked with keth-cfg's checks and the transport kind's own
// before the settings file and the configuration file are written.
#include "commands/setup_commands.h"

#include <filesystem>
#include <optional>

#include "machine/platform_error.h"
#include "machine/texts.h"
#include "players/config_checks.h"
#include "players/config_file.h"
#include "players/config_records.h"
#include "transport/mail_transport.h"
#include "transport/transport_kinds.h"
#include "transport/transport_probe.h"

namespace keth::mail {

namespace {

using Args = std::vector<std::string>;
using cfg::Quoted;
using cfg::Refusal;

struct TransportOptions {
  std::optional<std::string> kind, path, address, description;
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
};

void CheckNoControls(const std::string& what, const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127)
      throw Refusal{what + " " + Quoted(text) + " holds a control character"};
  }
}

std::pair<std::string, std::string> KeyAndValue(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) throw Refusal{"--set needs KEY=VALUE, not " + Quoted(text)};
  std::string key = text.substr(0, equals), value = text.substr(equals + 1);
  if (key == "password") {
    throw Refusal{
        "keth-mail keeps no password in its settings: name a file that holds it "
        "(password-file) or a command that prints it (password-command)"};
  }
  if (!IsSettingKey(key))
    throw Refusal{"the key " + Quoted(key) +
                  " is none a transport may have: small letters, digits, \"-\""};
  CheckNoControls("the value of " + key, value);
  return {key, value};
}

// The mail kind's keys stand as options of their own too (--smtp URL, --ca-file FILE);
// the files they name are kept as absolute paths, as keth-mail runs from anywhere.
std::optional<std::pair<std::string, std::string>> MailKeyOption(const std::string& option,
                                                                 const std::string& value) {
  for (const std::string key : kMailKeys) {
    if (option != "--" + key) continue;
    CheckNoControls("the value of " + key, value);
    if ((key == "ca-file" || key == "password-file") && !value.empty()) {
      std::error_code ec;
      const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
      if (!ec) return std::make_pair(key, absolute.lexically_normal().string());
    }
    return std::make_pair(key, value);
  }
  return std::nullopt;
}

TransportOptions ReadTransportOptions(const Args& args, bool adding) {
  TransportOptions options;
  for (std::size_t i = 2; i < args.size(); i += 2) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) throw Refusal{"the option " + option + " needs a value"};
    const std::string& value = args[i + 1];
    if (option == "--kind" && adding) {
      options.kind = value;
    } else if (option == "--path") {
      options.path = value;
    } else if (option == "--address") {
      options.address = value;
    } else if (option == "--description") {
      options.description = value;
    } else if (option == "--set") {
      options.set.push_back(KeyAndValue(value));
    } else if (option == "--unset" && !adding) {
      options.unset.push_back(value);
    } else if (auto mailKey = MailKeyOption(option, value)) {
      options.set.push_back(*mailKey);
    } else {
      throw Refusal{"unknown option " + Quoted(option) + " of transport " + args[0]};
    }
  }
  return options;
}

std::string CheckedTransportName(const std::string& text) {
  const std::string name =
      Capitals(cfg::CheckedBaseName("the transport name", text, kBbsNameWidth, false));
  if (name.find_first_of("=#") != std::string::npos)
    throw Refusal{"the transport name " + Quoted(text) + " may not hold \"=\" or \"#\""};
  return name;
}

void ApplyOptions(TransportSettings& transport, const TransportOptions& options) {
  if (options.path) {
    CheckNoControls("the folder", *options.path);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(*options.path, ec);
    transport.values["path"] =
        (ec ? std::filesystem::path(*options.path) : absolute).lexically_normal().string();
  }
  if (options.address) transport.values["address"] = *options.address;
  if (options.description) {
    transport.values["description"] =
        cfg::CheckedText("the description", *options.description, kBbsDescriptionWidth);
  }
  for (const auto& [key, value] : options.set) transport.values[key] = value;
  for (const std::string& key : options.unset) transport.values.erase(key);
}

std::string Value(const TransportSettings& transport, const std::string& key) {
  const auto found = transport.values.find(key);
  return found == transport.values.end() ? std::string() : found->second;
}

std::string BbsRecordOf(const TransportSettings& transport) {
  const TransportKind& kind = KindOf(transport.kind);
  BbsFields fields;
  fields.kind = kind.bbsKind;
  fields.name = transport.name;
  fields.format = kind.bbsFormat;
  fields.packer = kBbsPacker;
  fields.unpacker = kBbsPacker;
  fields.description = Value(transport, "description");
  if (fields.description.empty()) fields.description = "keth-mail " + kind.name;
  return BbsRecord(fields);
}

// Saves the settings and then writes one configuration record (0: none); when the record
// cannot be written the settings file is put back as it was.
void Save(MailContext& context, const StationSettings& next, long number,
          const std::string& record) {
  const StationSettings before = context.settings;
  context.station.SaveSettings(next);
  try {
    if (number > 0) WriteConfigRecordAt(context.station.game(), number, record);
  } catch (...) {
    context.station.SaveSettings(before);
    throw;
  }
  context.settings = next;
}

const TransportSettings& ExistingTransport(const MailContext& context, const std::string& text) {
  const TransportSettings* transport = context.settings.FindTransport(Capitals(text));
  if (transport == nullptr)
    throw Refusal{"there is no transport " + Quoted(text) + " (see keth-mail transport show)"};
  return *transport;
}

void Need(const Args& args, std::size_t least, std::size_t most, const std::string& usage) {
  if (args.size() < least + 1 || args.size() > most + 1) throw Refusal{"usage: keth-mail " + usage};
}

void DescribeTransport(MailContext& context, const TransportSettings& transport) {
  const long record = cfg::BbsInUse(ReadConfigRecords(context.station.game()), transport.name);
  context.out << transport.name << " (" << transport.kind << "), "
              << (record != 0 ? "in the game's BBS list as record " + std::to_string(record)
                              : std::string("not in the game's BBS list"))
              << "\n";
  for (const auto& [key, value] : transport.values)
    context.out << "  " << key << " = " << value << "\n";
}

void AddTransport(MailContext& context, const Args& args) {
  if (args.size() < 2)
    throw Refusal{"usage: keth-mail transport add NAME --path FOLDER --address ADDRESS"};
  const std::string name = CheckedTransportName(args[1]);
  if (context.settings.FindTransport(name) != nullptr)
    throw Refusal{"the transport " + Quoted(name) + " is already set up"};
  const cfg::Records records = ReadConfigRecords(context.station.game());
  if (cfg::BbsInUse(records, name) != 0)
    throw Refusal{"the BBS " + Quoted(name) + " is already listed"};
  const TransportOptions options = ReadTransportOptions(args, true);
  TransportSettings transport{name, options.kind.value_or("folder"), {}};
  ApplyOptions(transport, options);
  KindOf(transport.kind).check(transport);
  StationSettings next = context.settings;
  next.transports.push_back(transport);
  Save(context, next, static_cast<long>(records.size()) + 1, BbsRecordOf(transport));
  context.out << "Added the transport " << name
              << "; the game's BBS list offers it for new games.\n";
  DescribeTransport(context, transport);
}

void ChangeTransport(MailContext& context, const Args& args) {
  if (args.size() < 2) throw Refusal{"usage: keth-mail transport change NAME [options]"};
  TransportSettings transport = ExistingTransport(context, args[1]);
  ApplyOptions(transport, ReadTransportOptions(args, false));
  KindOf(transport.kind).check(transport);
  StationSettings next = context.settings;
  *next.FindTransport(transport.name) = transport;
  const cfg::Records records = ReadConfigRecords(context.station.game());
  const long number = cfg::BbsInUse(records, transport.name);
  Save(context, next, number != 0 ? number : static_cast<long>(records.size()) + 1,
       BbsRecordOf(transport));
  context.out << "Changed the transport " << transport.name << ".\n";
  DescribeTransport(context, transport);
}

void RemoveTransport(MailContext& context, const Args& args) {
  Need(args, 1, 1, "transport remove NAME");
  const std::string name = ExistingTransport(context, args[1]).name;
  for (const OutboxEntry& entry : context.outbox.Entries()) {
    if (entry.transport == name)
      throw Refusal{"a reply to " + entry.player + " waits in the outbox to go by " + name +
                    ": send it first (keth-mail send)"};
  }
  StationSettings next = context.settings;
  std::erase_if(next.transports, [&](const TransportSettings& t) { return t.name == name; });
  for (PlayerAddresses& player : next.players) player.addresses.erase(name);
  const cfg::Records records = ReadConfigRecords(context.station.game());
  const long number = cfg::BbsInUse(records, name);
  std::string record = number != 0 ? records[number - 1] : std::string();
  if (number != 0) record[1] = 'Y';
  Save(context, next, number, record);
  context.out << "Removed the transport " << name
              << " and its addresses; the game's BBS list no longer offers it.\n";
}

void ShowTransports(MailContext& context, const Args& args) {
  Need(args, 0, 0, "transport show");
  if (context.settings.transports.empty()) {
    context.out << "No transport is set up (see keth-mail transport add).\n";
    return;
  }
  for (const TransportSettings& transport : context.settings.transports)
    DescribeTransport(context, transport);
}

// ---- the address book ----

struct AddressArgs {
  std::string player, transport, address;
};

AddressArgs CheckedAddressArgs(MailContext& context, const Args& args, bool withAddress) {
  AddressArgs checked;
  checked.player = cfg::CheckedName("the player's name", args[1]);
  if (args.size() < 3) return checked;
  const TransportSettings& transport = ExistingTransport(context, args[2]);
  checked.transport = transport.name;
  if (withAddress) {
    checked.address = args[3];
    KindOf(transport.kind).checkAddress(checked.address);
  }
  return checked;
}

void PutAddress(MailContext& context, const Args& args, bool adding) {
  Need(args, 3, 3,
       std::string("address ") + (adding ? "add" : "change") + " PLAYER TRANSPORT ADDRESS");
  const AddressArgs a = CheckedAddressArgs(context, args, true);
  const std::string old = context.settings.AddressOf(a.player, a.transport);
  if (adding && !old.empty()) {
    throw Refusal{a.player + " has the address " + Quoted(old) + " on " + a.transport +
                  " already (keth-mail address change changes it)"};
  }
  if (!adding && old.empty())
    throw Refusal{a.player + " has no address on " + a.transport + " to change"};
  StationSettings next = context.settings;
  if (next.FindPlayer(a.player) == nullptr) next.players.push_back(PlayerAddresses{a.player, {}});
  next.FindPlayer(a.player)->addresses[a.transport] = a.address;
  const bool listed = cfg::ValidPlayer(ReadConfigRecords(context.station.game()), a.player) != 0;
  Save(context, next, 0, "");
  context.out << a.player << "'s address on " << a.transport << " is " << a.address << ".\n";
  if (!listed) {
    AddPlayerRecord(context.station.game(), a.player);
    context.out << "Added " << a.player
                << " to the game's player list, which offers the opponents of new games.\n";
  }
}

void RemoveAddress(MailContext& context, const Args& args) {
  Need(args, 1, 2, "address remove PLAYER [TRANSPORT]");
  const AddressArgs a = CheckedAddressArgs(context, args, false);
  StationSettings next = context.settings;
  PlayerAddresses* player = next.FindPlayer(a.player);
  if (player == nullptr || player->addresses.empty())
    throw Refusal{"the address book has no address of " + a.player};
  if (!a.transport.empty() && player->addresses.erase(a.transport) == 0)
    throw Refusal{a.player + " has no address on " + a.transport};
  if (a.transport.empty()) player->addresses.clear();
  Save(context, next, 0, "");
  context.out << "Removed "
              << (a.transport.empty() ? "every address" : "the address on " + a.transport) << " of "
              << a.player << ".\n";
}

void ShowAddresses(MailContext& context, const Args& args) {
  Need(args, 0, 0, "address show");
  bool any = false;
  for (const PlayerAddresses& player : context.settings.players) {
    for (const auto& [transport, address] : player.addresses) {
      context.out << player.player << " on " << transport << ": " << address << "\n";
      any = true;
    }
  }
  if (!any) context.out << "The address book is empty (see keth-mail address add).\n";
}

// ---- trying a transport ----

void TestTransport(MailContext& context, const Args& args) {
  Need(args, 1, 1, "transport test NAME");
  const TransportSettings& transport = ExistingTransport(context, args[1]);
  context.out << "Testing the transport " << transport.name << " (" << transport.kind
              << "); nothing is sent, taken or marked.\n";
  context.out.flush();
  const std::vector<ProbeStep> steps =
      transport.kind == kMailKind ? ProbeMail(transport) : ProbeFolder(transport);
  int failed = 0;
  for (const ProbeStep& step : steps) {
    context.out << (step.ok ? "  ok      " : "  FAILED  ") << step.what << ": " << step.found
                << "\n";
    if (!step.ok) context.out << "          to fix: " << step.fix << "\n";
    failed += step.ok ? 0 : 1;
  }
  if (failed == 0) {
    context.out << "The transport " << transport.name << " works.\n";
    return;
  }
  throw TransportError("the transport " + transport.name +
                       " does not work yet: " + std::to_string(failed) +
                       (failed == 1 ? " step" : " steps") + " failed (see above)");
}

template <typename Table>
void Dispatch(MailContext& context, const Args& args, const Table& table,
              const std::string& group) {
  if (args.empty()) throw Refusal{"usage: keth-mail " + group + " add|change|remove|show ..."};
  for (const auto& [name, command] : table) {
    if (args[0] == name) return command(context, args);
  }
  throw Refusal{"unknown command " + Quoted(group + " " + args[0]) + " (see keth-mail --help)"};
}

}  // namespace

void RunTransportCommand(MailContext& context, const Args& args) {
  using Command = void (*)(MailContext&, const Args&);
  static const std::pair<const char*, Command> table[] = {{"add", AddTransport},
                                                          {"change", ChangeTransport},
                                                          {"remove", RemoveTransport},
                                                          {"show", ShowTransports},
                                                          {"test", TestTransport}};
  Dispatch(context, args, table, "transport");
}

void RunAddressCommand(MailContext& context, const Args& args) {
  using Command = void (*)(MailContext&, const Args&);
  static const std::pair<const char*, Command> table[] = {
      {"add", [](MailContext& c, const Args& a) { PutAddress(c, a, true); }},
      {"change", [](MailContext& c, const Args& a) { PutAddress(c, a, false); }},
      {"remove", RemoveAddress},
      {"show", ShowAddresses}};
  Dispatch(context, args, table, "address");
}

std::string ArtworkPrefix(MailContext& context) {
  const std::string prefix = context.settings.artwork.empty() ? "C:\\" : context.settings.artwork;
  try {
    context.station.machine().ResolvePath(prefix + "BOARD.001", false);
  } catch (const PlatformError&) {
    throw Refusal{"the game's board picture BOARD.001 is not at " + prefix +
                  " on this station: say where it is with keth-mail artwork PREFIX"};
  }
  return prefix;
}

void RunArtworkCommand(MailContext& context, const Args& args) {
  Need(args, 0, 1, "artwork [PREFIX|auto]");
  if (args.size() == 2) {
    StationSettings next = context.settings;
    next.artwork = args[1] == "auto" ? "" : Capitals(args[1]);
    CheckNoControls("the artwork prefix", next.artwork);
    if (!next.artwork.empty() && next.artwork[0] == ' ')
      throw Refusal{"the artwork prefix " + Quoted(args[1]) + " starts with a blank"};
    const StationSettings before = context.settings;
    context.settings = next;
    try {
      ArtworkPrefix(context);
    } catch (...) {
      context.settings = before;
      throw;
    }
    Save(context, next, 0, "");
  }
  context.out << "keth-mail starts the game with " << ArtworkPrefix(context)
              << " (the folder of its board and bubble pictures)"
              << (context.settings.artwork.empty() ? ", found in the drive's root" : "") << ".\n";
}

}  // namespace keth::mail
