// The folder transport: a folder both stations reach (kept in step by a file-sync tool, a
// network share, a removable disk), one file per message, named for its addressee.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "transport/transport.h"

namespace keth::mail {

// An address on a folder transport: 1 to 40 small letters, digits and "-".
bool IsFolderAddress(const std::string& address);

// The file name of a message for `to` from `from`, written at `stamp` ("YYYYMMDD-HHMMSS"):
// "to-TO.from-FROM.STAMP.HASH.eml", HASH standing for the message, so that the same
// message delivered again takes the place of its first copy instead of lying beside it.
std::string MessageFileName(const std::string& to, const std::string& from,
                            const std::string& stamp, const std::string& message);

// The parts of a message file's name; nothing for a name not of exactly that form.
struct MessageFileParts {
  std::string to, from, stamp, hash;
};
std::optional<MessageFileParts> ReadMessageFileName(const std::string& name);

class FolderTransport : public Transport {
 public:
  // `folder` is the shared folder, `own` this station's address in it.
  FolderTransport(std::filesystem::path folder, std::string own);

  void Send(const std::string& address, const std::string& message) override;
  using Transport::Collect;
  void Collect(const Progress& progress, const ArrivalSink& take) override;
  void Remove(const Arrival& arrival) override;
  // Removes ".part-" files of this station's own sends (never another station's).
  void RemoveLeftovers(const timespec& before) override;

 private:
  void CheckFolder() const;
  bool AlreadyThere(const std::string& to, const std::string& message) const;

  std::filesystem::path folder_;
  std::string own_;
};

}  // namespace keth::mail
