// The e-mail transport of keth-mail: game messages go out by SMTP submission and come in
// from an IMAP folder, from which the handled ones are moved into a folder of their own.
#include "transport/mail_transport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace keth::mail {
namespace {

// A key that is missing and one set to nothing look the same to the caller; CheckFolders, which
// must tell them apart, asks the map itself.
std::string Value(const std::map<std::string, std::string>& values, const std::string& key) {
  auto found = values.find(key);
  return found == values.end() ? "" : found->second;
}

void CheckKeys(const std::map<std::string, std::string>& values,
               std::vector<std::string>& problems) {
  for (const auto& [key, value] : values) {
    // Catches a misspelt key, which would otherwise go unnoticed while its default applied.
    if (std::find(std::begin(kMailKeys), std::end(kMailKeys), key) == std::end(kMailKeys)) {
      problems.push_back("a mail transport has no setting \"" + key + "\"");
    }
  }
}

using Values = std::map<std::string, std::string>;

void CheckServers(const Values& values, std::vector<std::string>& problems) {
  for (const std::string service : {"smtp", "imap"}) {
    std::string url = Value(values, service);
    if (url.empty()) {
      // A missing address is reported as such, and only one that is set goes to ServerUrlProblem,
      // so each server adds at most one problem.
      problems.push_back("the " + std::string(service == "smtp" ? "outgoing" : "incoming") +
                         " server (" + service + ") is not set");
    } else if (std::string why = ServerUrlProblem(url, service); !why.empty()) {
      problems.push_back(why);
    }
  }
  std::string ca = Value(values, "ca-file");
  if (!ca.empty() && ca[0] != '/')
    problems.push_back("the ca-file \"" + ca + "\" is not an absolute path");
}

// The account, this station's address and where the password comes from.
void CheckIdentity(const Values& values, std::vector<std::string>& problems) {
  if (Value(values, "account").empty()) problems.push_back("the account (login name) is not set");
  std::string own = Value(values, "address");
  if (own.empty()) {
    problems.push_back("this station's own e-mail address (address) is not set");
  } else if (!IsMailAddress(own)) {
    problems.push_back("\"" + own + "\" is not an e-mail address like name@example.org");
  }
  std::string file = Value(values, "password-file");
  if (!file.empty() && file[0] != '/') {
    problems.push_back("the password-file \"" + file + "\" is not an absolute path");
  }
  // Having neither is no problem at this point; only two sources at once are refused, as it would
  // be unclear which one counts.
  if (!file.empty() && !Value(values, "password-command").empty()) {
    problems.push_back("set either a password-file or a password-command, not both");
  }
}

void CheckFolders(const Values& values, std::vector<std::string>& problems) {
  for (const char* key : {"read-folder", "handled-folder"}) {
    // A key left out stands for its default and is not checked. A key that is present but empty is
    // a problem, because FolderNameProblem refuses the empty name.
    if (!values.count(key)) continue;
    if (std::string why = FolderNameProblem(Value(values, key)); !why.empty()) {
      problems.push_back(why);
    }
  }
  std::string read = Value(values, "read-folder"), handled = Value(values, "handled-folder");
  // The defaults are filled in before comparing, so a handled folder set to the default read
  // folder is caught even when read-folder is not set. With one folder for both, handled messages
  // would be found again at every check.
  if ((read.empty() ? kDefaultReadFolder : read) ==
      (handled.empty() ? kDefaultHandledFolder : handled)) {
    problems.push_back("the handled folder must not be the folder read");
  }
}

void CheckTimeout(const std::string& timeout, std::vector<std::string>& problems) {
  if (timeout.empty()) return;
  char* end = nullptr;
  long seconds = std::strtol(timeout.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "30s" leaves "s" and is refused. A
  // number too large for long comes back as the largest long and fails the upper bound.
  if (*end != '\0' || seconds < 1 || seconds > 60) {
    problems.push_back("the timeout is a number of seconds from 1 to 60, not \"" + timeout + "\"");
  }
}

// Checks that every line is 7-bit text of at most 998 characters, as SMTP carries
// a message unchanged; anything else would not arrive byte for byte.
void CheckCarriable(const std::string& message) {
  size_t lineLength = 0;
  for (char c : message) {
    unsigned char u = static_cast<unsigned char>(c);
    // "\r" is refused because line ends are rewritten on the way: WithCrlf adds it for SMTP and
    // WithNewlines drops it before "\n" on arrival, so one that belonged to the message could be
    // lost.
    if (u == 0 || u == '\r' || u >= 128) {
      throw TransportError("the message holds a character e-mail would not carry unchanged");
    }
    // The line end itself is not counted: a line of 998 characters passes and the next character
    // throws.
    lineLength = c == '\n' ? 0 : lineLength + 1;
    if (lineLength > 998) throw TransportError("the message has a line longer than e-mail allows");
  }
}

// IMAP hands messages over with CRLF line ends; the archive keeps "\n".
std::string WithNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a "\r" directly before "\n" is dropped: "a\r\nb" becomes "a\nb", while a single "\r"
    // elsewhere stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

bool IsMailAddress(const std::string& address) {
  size_t at = address.find('@');
  // Exactly one "@", with something on both sides of it, and at most 254 characters in all.
  if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string::npos || address.size() > 254) {
    return false;
  }
  return std::all_of(address.begin(), address.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Space and control characters are out, and so are "<" and ">", because SmtpClient::Submit
    // puts the address between those two.
    return u > 32 && u < 127 && c != '<' && c != '>' && c != '(' && c != ')' && c != ',' &&
           c != ';' && c != '"' && c != '\\';
  });
}

// Judges the values alone and opens no file, and it gathers the problems instead of stopping at
// the first. What depends on the files themselves is left to MailFileProblems.
std::vector<std::string> MailSettingsProblems(const std::map<std::string, std::string>& values) {
  std::vector<std::string> problems;
  CheckKeys(values, problems);
  CheckServers(values, problems);
  CheckIdentity(values, problems);
  CheckFolders(values, problems);
  CheckTimeout(Value(values, "timeout"), problems);
  return problems;
}

std::vector<std::string> MailFileProblems(const std::map<std::string, std::string>& values) {
  std::vector<std::string> problems;
  // An empty setting is skipped, as both files are optional.
  if (std::string ca = Value(values, "ca-file"); !ca.empty() && access(ca.c_str(), R_OK) != 0) {
    problems.push_back("the ca-file " + ca + " cannot be read");
  }
  if (std::string file = Value(values, "password-file"); !file.empty()) {
    try {
      // Called only to see whether it throws; the password it returns is dropped. A
      // password-command is not run here.
      PasswordFromFile(file);
    } catch (const TransportError& error) {
      problems.push_back(error.what());
    }
  }
  return problems;
}

MailSettings ReadMailSettings(const TransportSettings& transport) {
  // Everything below relies on this check: the values are copied without being tested again, and
  // all problems go into one error, a line for each.
  std::vector<std::string> problems = MailSettingsProblems(transport.values);
  if (!problems.empty()) {
    std::string text = "the mail transport " + transport.name + " is not set up right:";
    for (const std::string& problem : problems) text += "\n  " + problem;
    throw TransportError(text);
  }
  const auto& v = transport.values;
  MailSettings settings;
  settings.smtp = Value(v, "smtp"), settings.imap = Value(v, "imap");
  settings.account = Value(v, "account"), settings.sender = Value(v, "address");
  // The folders and the timeout are copied only when set, so the defaults in MailSettings stay
  // otherwise.
  if (!Value(v, "read-folder").empty()) settings.readFolder = Value(v, "read-folder");
  if (!Value(v, "handled-folder").empty()) settings.handledFolder = Value(v, "handled-folder");
  settings.caFile = Value(v, "ca-file");
  if (!Value(v, "timeout").empty())
    settings.timeoutSeconds = std::atol(Value(v, "timeout").c_str());
  // Filled last, because it takes the account and the timeout from the settings made above.
  settings.password = {Value(v, "password-file"), Value(v, "password-command"), settings.account,
                       settings.timeoutSeconds};
  return settings;
}

MailTransport::MailTransport(MailSettings settings, PasswordFunction password)
    : settings_(std::move(settings)) {
  // A password function given by the caller takes the place of the configured source, which is
  // then not read at all.
  if (password) {
    password_ = std::move(password);
    return;
  }
  // Read once, on first need, and shared by both servers.
  auto cache = std::make_shared<std::string>();
  // The function holds a copy of the source and shares the cache by pointer, so the copies of it
  // given to the SMTP and IMAP clients work on the same password.
  PasswordSettings source = settings_.password;
  password_ = [cache, source] {
    // An empty cache means not read yet. If ReadPassword throws, the cache stays empty and the
    // next request for the password tries again.
    if (cache->empty()) *cache = ReadPassword(source);
    return *cache;
  };
}

MailTransport::~MailTransport() = default;

ServerAccount MailTransport::Server(const std::string& url) const {
  return {url, settings_.account, settings_.caFile, settings_.timeoutSeconds};
}

ImapClient& MailTransport::Imap() {
  // Made on first use and then kept, so that the requests of a collection and later removals go
  // through the same client.
  if (!imap_) imap_ = std::make_unique<ImapClient>(Server(settings_.imap), password_);
  return *imap_;
}

void MailTransport::Send(const std::string& address, const std::string& message) {
  if (!IsMailAddress(address)) {
    throw TransportError("\"" + address + "\" is not an e-mail address like name@example.org");
  }
  // Both checks come before the client is made, so a message that cannot be sent does not cause
  // the server to be contacted.
  CheckCarriable(message);
  if (!smtp_) smtp_ = std::make_unique<SmtpClient>(Server(settings_.smtp), password_);
  smtp_->Submit(settings_.sender, address, message);
}

// How far a collection has come, for its progress lines.
struct MailTransport::Reading {
  // Only a reference: the caller's function must outlive this object, which Collect keeps as a
  // local variable.
  const Progress& progress;
  std::size_t total = 0;
  std::size_t done = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // Takes its value from `start`, so it must stay declared after it.
  std::chrono::steady_clock::time_point reported = start;

  // A line every second once the collection takes more than a second.
  void Tell(const std::string& account) {
    const auto now = std::chrono::steady_clock::now();
    // Silent once everything is done, so the last message brings no line of its own, and a
    // collection of a single message brings none at all.
    if (!progress || done >= total || now - start < std::chrono::seconds(1) ||
        now - reported < std::chrono::seconds(1))
      return;
    progress("Collected " + std::to_string(done) + " of " + std::to_string(total) +
             " messages from " + account);
    reported = now;
  }
};

void MailTransport::Collect(const Progress& progress, const ArrivalSink& take) {
  ImapClient& imap = Imap();
  const std::string& folder = settings_.readFolder;
  // One call gives both the number of messages, which bounds the search, and the UIDVALIDITY,
  // which goes into every handle and every move.
  const FolderStatus status = imap.Status(folder);
  const std::vector<unsigned> uids = imap.SearchHeader(folder, kGameHeader, status.messages);
  if (progress) {
    progress("Checking " + settings_.account + " (" + std::to_string(uids.size()) +
             (uids.size() == 1 ? " new message)" : " new messages)"));
  }
  // Its destructor ends the collecting state on every way out, also when `take` or the server
  // throws. Removals still noted then are dropped, so a later collection cannot move them by
  // mistake.
  struct Collecting {
    MailTransport& transport;
    ~Collecting() {
      transport.collecting_ = false;
      transport.removed_.clear();
    }
  } collecting{*this};
  // From here on Remove only notes the UID, so the messages of a batch can be moved with one
  // request instead of one each.
  collecting_ = true;
  Reading reading{progress, uids.size()};
  for (std::size_t at = 0; at < uids.size(); at += ImapClient::kBatch) {
    const std::vector<unsigned> batch(
        uids.begin() + static_cast<long>(at),
        uids.begin() + static_cast<long>(std::min(uids.size(), at + ImapClient::kBatch)));
    // A batch that stopped early has already moved what was handled, so the error loses nothing
    // that was taken; messages not reached stay in the folder for the next check.
    if (!CollectBatch(status.uidValidity, batch, take, reading)) {
      throw TransportError(
          Server(settings_.imap).url + ": stopped after " + std::to_string(reading.done) + " of " +
          std::to_string(uids.size()) +
          " messages: the server is too slow to give them all in the " +
          std::to_string(imap.BudgetSeconds()) +
          " seconds keth-mail gives it; the next keth-mail check goes on from there");
    }
  }
}

// Reads one batch, hands each message to `take`, and takes off the server what `take`
// removed. False when it stopped early: past half its time a slow server is asked for
// nothing more, so that what was read is still taken off in time.
bool MailTransport::CollectBatch(const std::string& uidValidity, const std::vector<unsigned>& batch,
                                 const ArrivalSink& take, Reading& reading) {
  ImapClient& imap = Imap();
  const std::string& folder = settings_.readFolder;
  std::vector<unsigned> unseen;
  bool whole = true;
  for (const MessageSummary& message : imap.Summaries(folder, batch)) {
    // Asked before each message, so reading stops between two messages and time remains for the
    // two clean-up steps below.
    if (imap.PastHalfTime()) {
      whole = false;
      break;
    }
    // Counts a message that is too large as well, so that `done` can reach the total.
    ++reading.done;
    // Skipped by the size the server gave, without being read: it keeps its flags and stays in the
    // folder.
    if (message.size > kLargestGameMessage) continue;
    const std::string text = imap.FetchBody(folder, message.uid, kLargestGameMessage);
    // Only messages that were new before are noted, because reading marks them as seen; one the
    // user had already read keeps its mark.
    if (!message.seen) unseen.push_back(message.uid);
    // The handle joins UIDVALIDITY and UID, as in "77:42", and Remove takes it apart again. `take`
    // may call Remove for this very message, which adds its UID to removed_.
    take({uidValidity + ":" + std::to_string(message.uid), WithNewlines(text)});
    reading.Tell(settings_.account);
  }
  // Must come before the move: afterwards these UIDs no longer name the messages in this folder.
  // With nothing noted, no request is sent.
  imap.MarkUnseen(folder, unseen);
  MoveHandled(uidValidity, removed_);
  // Emptied after each batch, so the next one does not ask for the same messages to be moved
  // again.
  removed_.clear();
  return whole;
}

void MailTransport::MoveHandled(const std::string& uidValidity, const std::vector<unsigned>& uids) {
  // Without this, a check that handled nothing would still look for the handled folder and perhaps
  // create it.
  if (uids.empty()) return;
  ImapClient& imap = Imap();
  if (!handledFolderReady_) {
    if (!imap.HasFolder(settings_.handledFolder)) imap.CreateFolder(settings_.handledFolder);
    // Set only after the folder was found or created, so a failure is tried again next time, while
    // a success spares later moves the question.
    handledFolderReady_ = true;
  }
  imap.MoveAll(settings_.readFolder, uidValidity, uids, settings_.handledFolder);
}

void MailTransport::Remove(const Arrival& arrival) {
  size_t colon = arrival.handle.find(':');
  // For "77:42" this reads 42. A handle without a colon, or with no number after it, gives 0,
  // which IMAP does not use as a UID, so 0 can stand for a foreign handle.
  unsigned long uid = colon == std::string::npos
                          ? 0
                          : std::strtoul(arrival.handle.c_str() + colon + 1, nullptr, 10);
  if (uid == 0)
    throw TransportError("\"" + arrival.handle + "\" is not a message of this mail transport");
  if (collecting_) {
    // The UIDVALIDITY in the handle is not kept: CollectBatch moves the noted UIDs under that of
    // the running collection, so a handle removed here must come from it.
    removed_.push_back(static_cast<unsigned>(uid));
    return;
  }
  // Outside a collection the message is moved at once, under the UIDVALIDITY from its handle. If
  // the folder has a new one by now, MoveAll leaves the message where it is.
  MoveHandled(arrival.handle.substr(0, colon), {static_cast<unsigned>(uid)});
}

std::unique_ptr<Transport> MakeMailTransport(const TransportSettings& transport) {
  // ReadMailSettings throws on bad settings, so no transport is made from them. No password
  // function is passed, so the transport uses the source in the settings.
  return std::make_unique<MailTransport>(ReadMailSettings(transport));
}

}  // namespace keth::mail
