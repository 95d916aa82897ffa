// Sending a message as one file into the shared folder (written under a temporary name,
// flushed, renamed into place) and collecting the files addressed to this station, leaving
// everything else in the folder alone.
#include "transport/folder_transport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "store/leftovers.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace fs = std::filesystem;

namespace {

// Bounds both reads of files in the folder: AlreadyThere hands it to ReadFileIfThere, Collect
// hands it to ReadPlainFile.
constexpr std::size_t kLargestMessage = 256 * 1024;

// The size must match as well, because all_of accepts empty text: without that test a name with an
// empty hash part would pass.
bool AllOf(const std::string& text, std::size_t size, bool (*pick)(char)) {
  return text.size() == size && std::all_of(text.begin(), text.end(), pick);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Capitals are refused because Hash prints small letters, so a name whose hash part holds "AB" is
// not a message file's.
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// Folds each byte into a 64-bit value that wraps on overflow, then prints it as 16 small hex
// digits with leading zeros, the form ReadMessageFileName asks for. Files in the folder carry this
// value in their names, so after a change to the arithmetic AlreadyThere would no longer match
// copies sent earlier.
std::string Hash(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// UTC keeps the stamps of stations in different time zones comparable. The fixed width makes text
// order the same as time order, which the sort in Collect relies on.
std::string StampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[20];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return stamp;
}

// Writes the whole message into a new temporary file and flushes it; the errno on failure.
int WriteTemporary(const fs::path& temp, const std::string& message) {
  // O_EXCL makes the open fail when the name is already taken, so a file left by another send is
  // not written into.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return errno;
  const int failure = WriteAllAndClose(fd, message);
  if (failure != 0) ::unlink(temp.c_str());
  return failure;
}

struct Candidate {
  std::string name;
  std::string stamp;
};

}  // namespace

// The alphabet has neither "." nor "/", so an address can stand in a file name without adding a
// part to it or leading out of the folder.
bool IsFolderAddress(const std::string& address) {
  if (address.empty() || address.size() > 40) return false;
  return std::all_of(address.begin(), address.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Cuts the name at its dots and accepts exactly five parts. MessageFileName builds the same form,
// so the two must change together, or stations stop recognising each other's files.
std::optional<MessageFileParts> ReadMessageFileName(const std::string& name) {
  std::vector<std::string> parts;
  std::istringstream in(name);
  for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
  // getline yields no empty part after a final dot, so "....eml." would also give five parts; the
  // look at the last character refuses it. The count is tested first, which keeps back() away from
  // an empty name.
  if (parts.size() != 5 || parts[4] != "eml" || name.back() == '.') return std::nullopt;
  if (parts[0].rfind("to-", 0) != 0 || parts[1].rfind("from-", 0) != 0) return std::nullopt;
  MessageFileParts file{parts[0].substr(3), parts[1].substr(5), parts[2], parts[3]};
  // Eight digits, a dash at index 8 and six digits make 15 characters. Only the shape is checked,
  // not whether the digits form a real date.
  const bool stamp = parts[2].size() == 15 && parts[2][8] == '-' &&
                     AllOf(parts[2].substr(0, 8), 8, IsDigit) &&
                     AllOf(parts[2].substr(9), 6, IsDigit);
  if (!IsFolderAddress(file.to) || !IsFolderAddress(file.from) || !stamp ||
      !AllOf(file.hash, 16, IsHexDigit))
    return std::nullopt;
  return file;
}

std::string MessageFileName(const std::string& to, const std::string& from,
                            const std::string& stamp, const std::string& message) {
  return "to-" + to + ".from-" + from + "." + stamp + "." + Hash(message) + ".eml";
}

FolderTransport::FolderTransport(fs::path folder, std::string own)
    : folder_(std::move(folder)), own_(std::move(own)) {}

void FolderTransport::CheckFolder() const {
  struct stat info {};
  if (::stat(folder_.c_str(), &info) != 0) {
    throw TransportError("the shared folder " + folder_.string() + " cannot be reached: " +
                         ReasonOf(errno) + " (is the disk or share mounted?)");
  }
  if (!S_ISDIR(info.st_mode))
    throw TransportError("the shared folder " + folder_.string() + " is not a folder");
}

// A copy counts only when it holds the message byte for byte: one damaged in the folder
// (the same name, other bytes) does not keep the message from being sent again.
bool FolderTransport::AlreadyThere(const std::string& to, const std::string& message) const {
  const std::string hash = Hash(message);
  std::error_code ec;
  // An error while listing ends the loop like its normal end does; the answer is then false and
  // Send writes the message.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<MessageFileParts> file =
        ReadMessageFileName(it->path().filename().string());
    // The names are compared first, so only files with the right hash are opened. The stamp is
    // left out on purpose: a copy sent at another time still counts.
    if (!file || file->to != to || file->from != own_ || file->hash != hash) continue;
    try {
      if (ReadFileIfThere(it->path(), kLargestMessage) == message) return true;
    } catch (const StationError&) {
      // unreadable: no copy that counts
    }
  }
  return false;
}

void FolderTransport::Send(const std::string& address, const std::string& message) {
  if (!IsFolderAddress(address))
    throw TransportError("\"" + address + "\" is no address of a folder transport");
  CheckFolder();
  const std::string name = MessageFileName(address, own_, StampNow(), message);
  // Sending the same message twice is harmless: while an intact copy still lies in the folder, the
  // second call returns without writing.
  if (AlreadyThere(address, message)) return;
  // The leading ".part-" keeps Collect from taking the file for a message, and the process id
  // keeps two sending processes apart. RemoveLeftovers takes this name to pieces again, so the
  // form must stay the same in both.
  const fs::path temp = folder_ / (".part-" + name + "-" + std::to_string(::getpid()));
  if (const int failure = WriteTemporary(temp, message); failure != 0) {
    throw TransportError("cannot write into the shared folder " + folder_.string() + ": " +
                         ReasonOf(failure));
  }
  // A rename inside one folder happens in a single step, so a reader of this folder finds either
  // no file of this name or the whole message.
  if (::rename(temp.c_str(), (folder_ / name).c_str()) != 0) {
    // Saved first, because the unlink that follows may change errno.
    const int failure = errno;
    ::unlink(temp.c_str());
    throw TransportError("cannot write into the shared folder " + folder_.string() + ": " +
                         ReasonOf(failure));
  }
  // Flushing the folder itself makes the new name last through a crash. A failure here is ignored,
  // as the message is already in place.
  if (const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void FolderTransport::Collect(const Progress& progress, const ArrivalSink& take) {
  CheckFolder();
  // The names are gathered before any message is handed to `take`, so a Remove called from there
  // does not change the folder while it is being listed.
  std::vector<Candidate> candidates;
  std::error_code ec;
  long others = 0;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<MessageFileParts> file = ReadMessageFileName(name);
    if (file && file->to == own_) {
      candidates.push_back({name, file->stamp});
    } else if (name.rfind("to-" + own_ + ".", 0) == 0) {
      ++others;  // a conflict copy or a half-synced file that looks like ours
    }
  }
  // Looked at only after the loop, because an error ends the listing just as reaching the last
  // entry does. Nothing has been handed over by then.
  if (ec) {
    throw TransportError("cannot read the shared folder " + folder_.string() + ": " +
                         ReasonOf(ec.value()));
  }
  if (others > 0 && progress) {
    progress("Left alone in " + folder_.string() + ": " + std::to_string(others) +
             " file(s) whose names are not those of finished messages (conflict copies or "
             "files still being copied)");
  }
  // Oldest first; messages stamped in the same second go by name, so the order is the same on
  // every run.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.name < b.name;
  });
  std::size_t taken = 0;
  for (const Candidate& candidate : candidates) {
    // Only a plain file is a message: a link (to a file outside the folder, or a loop) or
    // anything else with a message's name is left where it is, unread.
    std::string why;
    if (std::optional<std::string> text =
            ReadPlainFile(folder_ / candidate.name, kLargestMessage, why)) {
      take({candidate.name, std::move(*text)});
      ++taken;
    } else if (progress && !why.empty()) {
      progress("Left alone: " + why);
    }
  }
  if (progress) {
    progress("Checked " + folder_.string() + " (" + std::to_string(taken) + " new message" +
             (taken == 1 ? "" : "s") + ")");
  }
}

void FolderTransport::RemoveLeftovers(const timespec& before) {
  const std::string mark = ".part-";
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The last dash separates the process id: ".part-NAME-4321" gives "4321", and what lies
    // between the mark and that dash must be a full message name.
    const std::size_t dash = name.rfind('-');
    // For ".part-" alone the last dash is at index 5, inside the mark of 6 characters, and the
    // length dash - mark.size() below would wrap around.
    if (name.rfind(mark, 0) != 0 || dash == std::string::npos || dash < mark.size()) continue;
    const std::string pid = name.substr(dash + 1);
    if (pid.empty() || !AllOf(pid, pid.size(), IsDigit)) continue;
    const std::optional<MessageFileParts> file =
        ReadMessageFileName(name.substr(mark.size(), dash - mark.size()));
    struct stat info {};
    // lstat looks at the entry itself, so a link is skipped, not followed. The age test spares a
    // temporary file that another process of this station may still be writing.
    if (!file || file->from != own_ || ::lstat(it->path().c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || !OlderThan(info.st_mtim, before))
      continue;
    ::unlink(it->path().c_str());
  }
}

void FolderTransport::Remove(const Arrival& arrival) {
  // A handle is a file name as Collect gave it out. One of any other form is ignored, which also
  // rules out a path with "/", since no part of a message name can hold one.
  if (!ReadMessageFileName(arrival.handle)) return;
  // A file that is already gone counts as removed.
  if (::unlink((folder_ / arrival.handle).c_str()) != 0 && errno != ENOENT) {
    throw TransportError("cannot remove " + (folder_ / arrival.handle).string() +
                         " from the shared folder: " + ReasonOf(errno));
  }
}

}  // namespace keth::mail
