// The table of transport kinds and the folder kind's checks: a shared folder that exists,
// and addresses of small letters, digits and "-".
#include "transport/transport_kinds.h"

#include <algorithm>
#include <filesystem>

#include "players/config_checks.h"
#include "transport/folder_transport.h"
#include "transport/mail_transport.h"

namespace keth::mail {

namespace {

namespace fs = std::filesystem;
using cfg::Quoted;
using cfg::Refusal;

std::string Value(const TransportSettings& settings, const std::string& key) {
  const auto found = settings.values.find(key);
  return found == settings.values.end() ? std::string() : found->second;
}

void CheckFolderAddress(const std::string& address) {
  if (!IsFolderAddress(address)) {
    throw Refusal{"the address " + Quoted(address) +
                  " is no folder address: give 1 to 40 small letters, digits and \"-\""};
  }
}

void CheckFolderSettings(const TransportSettings& settings) {
  for (const auto& [key, value] : settings.values) {
    if (key != "path" && key != "address" && key != "description")
      throw Refusal{"a folder transport has no setting " + Quoted(key) + " (path, address)"};
  }
  const std::string path = Value(settings, "path");
  if (path.empty()) throw Refusal{"a folder transport needs its shared folder: --path FOLDER"};
  if (fs::path(path).is_relative())
    throw Refusal{"the shared folder " + Quoted(path) + " is not an absolute path"};
  std::error_code ec;
  if (!fs::is_directory(path, ec))
    throw Refusal{"the shared folder " + Quoted(path) + " does not exist or is not a folder"};
  if (Value(settings, "address").empty())
    throw Refusal{"a folder transport needs this station's own address: --address NAME"};
  CheckFolderAddress(Value(settings, "address"));
}

std::string FolderMailbox(const TransportSettings& settings, const std::string& address) {
  std::string domain = settings.name;
  std::transform(domain.begin(), domain.end(), domain.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return address + "@" + domain + ".invalid";
}

std::unique_ptr<Transport> OpenFolder(const TransportSettings& settings) {
  const std::string path = Value(settings, "path"), own = Value(settings, "address");
  if (path.empty() || !IsFolderAddress(own)) {
    throw TransportError("the transport " + settings.name +
                         " lacks its shared folder or its own address in the settings file");
  }
  return std::make_unique<FolderTransport>(path, own);
}

// The mail kind: its own checks, and those of the files it names, say every problem at once.
void CheckMailSettings(const TransportSettings& settings) {
  std::vector<std::string> problems = MailSettingsProblems(settings.values);
  if (problems.empty()) problems = MailFileProblems(settings.values);
  if (problems.empty()) return;
  std::string text = "the mail transport " + settings.name + " cannot be set up so:";
  for (const std::string& problem : problems) text += "\n  " + problem;
  throw Refusal{text};
}

void CheckMailAddress(const std::string& address) {
  if (!IsMailAddress(address)) {
    throw Refusal{"the address " + Quoted(address) +
                  " is no e-mail address: give one like name@example.org"};
  }
}

std::string MailMailbox(const TransportSettings&, const std::string& address) {
  return address;
}

}  // namespace

const std::vector<TransportKind>& TransportKinds() {
  static const std::vector<TransportKind> kinds = {
      {"folder", "a folder both stations reach: a synced folder, a network share, a disk", "FOLDER",
       'E', "address", CheckFolderSettings, CheckFolderAddress, FolderMailbox, OpenFolder},
      {kMailKind, "e-mail: an SMTP server sends, an IMAP folder receives, your own mail account",
       "EMAIL", 'E', "address", CheckMailSettings, CheckMailAddress, MailMailbox,
       MakeMailTransport},
  };
  return kinds;
}

const TransportKind& KindOf(const std::string& kind) {
  for (const TransportKind& known : TransportKinds()) {
    if (known.name == kind) return known;
  }
  std::string names;
  for (const TransportKind& known : TransportKinds())
    names += (names.empty() ? "" : ", ") + known.name;
  throw Refusal{"the transport kind " + Quoted(kind) + " is unknown to this keth-mail (it knows " +
                names + ")"};
}

std::unique_ptr<Transport> OpenTransport(const TransportSettings& settings) {
  try {
    return KindOf(settings.kind).open(settings);
  } catch (const Refusal& refusal) {
    throw TransportError("the transport " + settings.name + ": " + refusal.message);
  }
}

std::string OwnAddress(const TransportSettings& settings) {
  try {
    return Value(settings, KindOf(settings.kind).ownAddressKey);
  } catch (const Refusal&) {
    return "";
  }
}

}  // namespace keth::mail
