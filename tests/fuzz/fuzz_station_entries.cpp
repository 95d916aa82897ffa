// Fuzz target: the files keth-mail keeps in its station and reads back (archive entries,
// refused arrivals) and the names it takes from a shared folder or removes as leftovers.
// Reading never fails; whatever is read writes back to a text that reads to the same.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "store/game_archive.h"
#include "store/leftovers.h"
#include "store/rejected.h"
#include "transport/folder_transport.h"

namespace keth::fuzz {
namespace {

void ArchiveEntryRoundTrip(const std::string& text) {
  mail::ArchiveEntry entry;
  if (!mail::ReadEntry(text, entry)) return;
  mail::ArchiveEntry again;
  Check(mail::ReadEntry(mail::EntryText(entry), again), "a written entry reads back");
  Check(again.time == entry.time && again.transport == entry.transport &&
            again.handle == entry.handle && again.shows == entry.shows &&
            again.note == entry.note && again.message == entry.message,
        "an entry reads back to the same fields");
}

void RejectedRoundTrip(const std::string& text) {
  mail::RejectedEntry entry;
  if (!mail::ReadRejected(text, entry)) return;
  mail::RejectedEntry again;
  Check(mail::ReadRejected(mail::RejectedText(entry), again), "a written refusal reads back");
  Check(again.time == entry.time && again.transport == entry.transport &&
            again.handle == entry.handle && again.reason == entry.reason &&
            again.message == entry.message,
        "a refusal reads back to the same fields");
}

void Names(const std::string& name) {
  if (const auto parts = mail::ReadMessageFileName(name)) {
    Check(mail::IsFolderAddress(parts->to) && mail::IsFolderAddress(parts->from),
          "a message file's addresses are folder addresses");
    Check(name.find('/') == std::string::npos, "a message file's name is no path");
  }
  if (mail::IsStationTemporary(name)) Check(name[0] == '.', "a leftover's name is hidden");
}

}  // namespace
}  // namespace keth::fuzz

void keth::fuzz::FuzzOne(Input& in) {
  switch (in.Choice(3)) {
    case 0:
      ArchiveEntryRoundTrip(in.Rest());
      break;
    case 1:
      RejectedRoundTrip(in.Rest());
      break;
    default:
      Names(in.Rest().substr(0, 300));
      break;
  }
}
