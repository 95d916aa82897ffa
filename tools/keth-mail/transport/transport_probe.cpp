// Trying a transport without sending or taking any message: for a folder a scratch file
// written and removed, for e-mail a login on each server, the folders looked up and the
// game messages counted; every failure with the fix that the user can make.
#include "transport/transport_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "players/config_checks.h"
#include "store/safe_files.h"
#include "transport/curl_session.h"
#include "transport/folder_transport.h"
#include "transport/mail_client.h"
#include "transport/mail_transport.h"
#include "transport/transport_kinds.h"

namespace keth::mail {

namespace {

namespace fs = std::filesystem;

// A missing key and a key with an empty value both come back as "", so a caller can look a value
// up before the settings have been checked, without a throw.
std::string Value(const TransportSettings& settings, const std::string& key) {
  const auto found = settings.values.find(key);
  return found == settings.values.end() ? std::string() : found->second;
}

// Only 1 takes the singular: Count(1, "message waits", "messages wait") gives "1 message waits",
// while 0 gives "0 messages wait".
std::string Count(std::size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The settings as the kind checks them; false (with the step) when they are refused.
bool SettingsHold(const TransportSettings& settings, std::vector<ProbeStep>& steps) {
  // KindOf stands inside the try because it throws cfg::Refusal too: an unknown kind becomes a
  // failed "settings" step just as a missing key does, and the probe ends with a report instead of
  // an exception.
  try {
    KindOf(settings.kind).check(settings);
  } catch (const cfg::Refusal& refusal) {
    steps.push_back({"settings", false, refusal.message,
                     "mend them with keth-mail transport change " + settings.name + " ..."});
    return false;
  }
  steps.push_back({"settings", true, "complete", ""});
  return true;
}

// Writes and removes a scratch file in the folder; "" when it could, else why not.
std::string WriteProblem(const fs::path& folder) {
  // The process id keeps two probes running on one machine from choosing the same scratch name.
  const fs::path scratch = folder / (".keth-transport-test-" + std::to_string(::getpid()));
  // O_EXCL makes the open fail when the name already exists, so the probe can't overwrite, and
  // later unlink, a file it did not make.
  const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return ReasonOf(errno);
  // 25 is the length of the text with its newline and without the closing zero; change both
  // together.
  int failure = ::write(fd, "keth-mail transport test\n", 25) == 25 ? 0 : errno;
  // fsync brings out errors that a write into the cache can hide, such as a full disk or a lost
  // share. The reason is kept in `failure` before close and unlink run, since either may change
  // errno.
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  ::close(fd);
  ::unlink(scratch.c_str());
  return failure == 0 ? "" : ReasonOf(failure);
}

}  // namespace

// The steps come in the order settings, reading, writing. Refused settings or an unreadable folder
// end the list early, while a folder that can be read but not written yields both a passed and a
// failed step.
std::vector<ProbeStep> ProbeFolder(const TransportSettings& settings) {
  std::vector<ProbeStep> steps;
  const fs::path folder = Value(settings, "path");
  const std::string own = Value(settings, "address");
  const std::string what = "shared folder " + folder.string();
  const std::string change = "keth-mail transport change " + settings.name + " --path FOLDER";
  if (!SettingsHold(settings, steps)) return steps;
  std::error_code ec;
  std::size_t waiting = 0;
  // With the error_code overloads nothing is thrown for a bad folder: a failed open or increment
  // sets `ec`, which ends the loop and is reported below. A count cut short this way is dropped.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto file = ReadMessageFileName(it->path().filename().string());
    // A name that does not parse as a message file is passed over, and so is a message addressed
    // to another station in the same folder.
    if (file && file->to == own) ++waiting;
  }
  if (ec) {
    steps.push_back({what, false, "cannot be read: " + ReasonOf(ec.value()),
                     "mount the disk or share, give yourself read access, or " + change});
    return steps;
  }
  steps.push_back(
      {what, true,
       "can be read; " + Count(waiting, "message waits", "messages wait") + " for " + own, ""});
  if (const std::string problem = WriteProblem(folder); !problem.empty()) {
    steps.push_back({what, false, "cannot be written: " + problem,
                     "give yourself write access (chmod u+w " + folder.string() +
                         "), free some "
                         "room, or " +
                         change});
  } else {
    steps.push_back({what, true, "can be written (a scratch file was made and removed)", ""});
  }
  return steps;
}

// The match is by substring, and the first row that fits wins. The phrases must therefore stay in
// step with the wording of the TransportError texts; a reworded message falls through to the
// general advice.
std::string ServerFix(const std::string& failure, const std::string& transport) {
  const std::string change = "keth-mail transport change " + transport;
  // The table is built on each call because its fixes carry the transport's name: for "home", a
  // certificate failure suggests "keth-mail transport change home --ca-file FILE".
  const std::pair<const char*, std::string> fixes[] = {
      {"certificate does not verify",
       "the server is not the one named, or its certificate comes from an authority of its "
       "own: name that authority's certificate with " +
           change + " --ca-file FILE"},
      {"refused the login",
       "check the account (" + change +
           " --account LOGIN) and the password; most providers "
           "want an app password made for this program in the account's security settings"},
      {"unknown server", "check the server's name (" + change + " --smtp URL or --imap URL)"},
      {"cannot be reached",
       "check the port (465 or 587 for smtp, 993 or 143 for imap) and that no firewall is in "
       "the way"},
      {"offers no STARTTLS",
       "use the port of TLS from the start: smtps://HOST:465 or imaps://HOST:993"},
      {"did not answer within",
       "the server is slow or stuck: try again later, or give it "
       "longer with " +
           change + " --timeout SECONDS"},
      {"cannot open that folder",
       "name a folder the server has with " + change + " --read-folder FOLDER"},
  };
  for (const auto& [words, fix] : fixes) {
    if (failure.find(words) != std::string::npos) return fix;
  }
  // "Above" relies on the failure text being shown before the fix; the probes here put both in the
  // same ProbeStep, as `found` and `fix`.
  return "see what the server said, above";
}

namespace {

// The password as a check gets it, read once for both servers.
PasswordFunction CachedPassword(const MailSettings& mail, PasswordFunction given) {
  // The cache and its flag are shared pointers so that every copy of the returned function sees
  // the one password, and a typed one is not asked for again at the second server. The flag is
  // separate from the text so that an empty password also counts as read.
  auto cache = std::make_shared<std::string>();
  auto read = std::make_shared<bool>(false);
  // A copy, so the returned function does not depend on `mail` staying alive.
  PasswordSettings source = mail.password;
  return [cache, read, source, given] {
    // If reading throws, the flag stays false and a later call tries again.
    if (!*read) *cache = given ? given() : ReadPassword(source);
    *read = true;
    return *cache;
  };
}

// A file is named ahead of a command when both are set. The command is shown as its text, not its
// output.
std::string PasswordSource(const MailSettings& mail) {
  if (!mail.password.file.empty()) return "from the file " + mail.password.file;
  if (!mail.password.command.empty()) return "from the command " + mail.password.command;
  return "typed at the terminal";
}

// The incoming server: the login, the read folder and its game messages, the handled
// folder. Returns false when the login failed.
bool ProbeImap(const MailSettings& mail, const PasswordFunction& password,
               const std::string& transport, std::vector<ProbeStep>& steps) {
  const std::string server = "incoming server " + mail.imap;
  try {
    ImapClient imap({mail.imap, mail.account, mail.caFile, mail.timeoutSeconds}, password);
    // The folder is looked up before the login is reported as passed, so that a failure up to here
    // reaches the catch with no success already listed.
    const bool read = imap.HasFolder(mail.readFolder);
    steps.push_back({server, true, "logged in as " + mail.account + " over TLS", ""});
    if (!read) {
      steps.push_back({"read folder " + mail.readFolder, false, "the server has no such folder",
                       "name the folder where your game mail arrives with keth-mail transport "
                       "change " +
                           transport + " --read-folder FOLDER (usually INBOX)"});
    } else {
      // The search runs only in a folder known to exist; its hits are counted by the game header,
      // so other mail in the folder is left out of the number.
      const std::size_t count = imap.SearchHeader(mail.readFolder, kGameHeader).size();
      steps.push_back({"read folder " + mail.readFolder, true,
                       "opened; " + Count(count, "game message waits", "game messages wait"), ""});
    }
    // A missing handled folder still passes, since it is made when first needed.
    const bool handled = imap.HasFolder(mail.handledFolder);
    steps.push_back({"handled folder " + mail.handledFolder, true,
                     handled ? "there"
                             : "not there yet: keth-mail makes it when it has taken the first "
                               "game message",
                     ""});
    return true;
  } catch (const TransportError& failure) {
    const std::string found = failure.what();
    // These words mean the server let the account in and only the folder failed, so the step names
    // the read folder rather than the server. The same phrase picks the fix in ServerFix.
    const bool folder = found.find("cannot open that folder") != std::string::npos;
    steps.push_back({folder ? "read folder " + mail.readFolder : server, false, found,
                     ServerFix(found, transport)});
    return folder;
  }
}

// The outgoing server: the login, and a NOOP; nothing is sent.
void ProbeSmtp(const MailSettings& mail, const PasswordFunction& password,
               const std::string& transport, std::vector<ProbeStep>& steps) {
  const std::string server = "outgoing server " + mail.smtp;
  try {
    CurlSession session({mail.smtp, mail.account, mail.caFile, mail.timeoutSeconds}, "smtp,smtps",
                        password);
    CURL* curl = session.Prepare(mail.smtp);
    // NOOP takes the place of the command libcurl would send when an SMTP transfer has no
    // recipients, so the session logs in and asks for nothing.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    session.Perform("cannot log in");
    steps.push_back({server, true, "logged in as " + mail.account + " over TLS", ""});
  } catch (const TransportError& failure) {
    steps.push_back({server, false, failure.what(), ServerFix(failure.what(), transport)});
  }
}

}  // namespace

// Settings and password come first, and a failure in either ends the probe before a server is
// contacted.
std::vector<ProbeStep> ProbeMail(const TransportSettings& settings, PasswordFunction password) {
  std::vector<ProbeStep> steps;
  if (!SettingsHold(settings, steps)) return steps;
  const MailSettings mail = ReadMailSettings(settings);
  const PasswordFunction cached = CachedPassword(mail, password);
  try {
    // Called here only to fill the cache, so that a password that can't be read gets a step of its
    // own instead of showing up as a server failure.
    cached();
    steps.push_back({"password", true, PasswordSource(mail), ""});
  } catch (const TransportError& failure) {
    steps.push_back({"password", false, failure.what(),
                     "give the password a private file (--password-file FILE, chmod 600) or a "
                     "command that prints it (--password-command CMD), or run keth-mail at a "
                     "terminal"});
    return steps;
  }
  // The outgoing server is tried whatever the incoming one answered, so one run reports on both.
  ProbeImap(mail, cached, settings.name, steps);
  ProbeSmtp(mail, cached, settings.name, steps);
  return steps;
}

}  // namespace keth::mail
