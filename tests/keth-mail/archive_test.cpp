// The game archive and the outbox: entries come back in order with every byte, files a
// crash leaves half-written are passed over, and a damaged entry is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"
#include "store/game_archive.h"
#include "store/outbox.h"
#include "store/safe_files.h"

namespace keth::mail {
namespace {

namespace fs = std::filesystem;

// Fills in what the tests share. The number is left to the archive, and handle, note and shows are
// set by the tests that need them.
ArchiveEntry Entry(Direction direction, const std::string& message) {
  ArchiveEntry entry;
  entry.direction = direction;
  entry.time = "2026-03-07 14:05:33";
  entry.transport = "SHARED";
  entry.message = message;
  return entry;
}

// A new sandbox for each test. `box` must be declared before `archive`, whose path comes from it;
// the folder itself is made afterwards, in the constructor's body.
struct ArchiveFolder : ::testing::Test {
  e2e::Sandbox box;
  GameArchive archive{box.Path("archive")};
  ArchiveFolder() { fs::create_directories(box.Path("archive")); }
};

TEST_F(ArchiveFolder, GivesBackEveryEntryInOrderWithEveryByte) {
  // Holds what trimming or line-by-line reading would lose: CRLF ends, an empty line, blanks
  // before a line end and a last line of blanks alone.
  const std::string withBlanks = "Subject: x\r\n\r\n|a   |\n  \n";
  // Add returns the entry's number, counted from 1 within its game, so the other game below starts
  // at 1 again.
  EXPECT_EQ(archive.Add("07-03-26_14.05.33.12", Entry(Direction::Sent, "first\n")), 1);
  ArchiveEntry received = Entry(Direction::Received, withBlanks);
  received.handle = "to-alpha.from-bravo.20260307-140533.0123456789abcdef.eml";
  received.note = "answers entry 1";
  EXPECT_EQ(archive.Add("07-03-26_14.05.33.12", received), 2);
  // A shown entry has no message of its own; it refers to the entry it shows by number, here the
  // received entry 2.
  ArchiveEntry shown = Entry(Direction::Shown, "");
  shown.shows = "2";
  EXPECT_EQ(archive.Add("07-03-26_14.05.33.12", shown), 3);
  EXPECT_EQ(archive.Add("08-03-26_10.00.00.5", Entry(Direction::Received, "other game\n")), 1);

  EXPECT_EQ(archive.Keys(),
            (std::vector<std::string>{"07-03-26_14.05.33.12", "08-03-26_10.00.00.5"}));
  const ArchivedGame game = archive.Load("07-03-26_14.05.33.12");
  ASSERT_EQ(game.entries.size(), 3u);
  EXPECT_EQ(game.entries[0].direction, Direction::Sent);
  EXPECT_EQ(game.entries[0].message, "first\n");
  EXPECT_EQ(game.entries[1].number, 2);
  EXPECT_EQ(game.entries[1].message, withBlanks);
  EXPECT_EQ(game.entries[1].handle, received.handle);
  EXPECT_EQ(game.entries[1].note, "answers entry 1");
  EXPECT_EQ(game.entries[1].time, "2026-03-07 14:05:33");
  EXPECT_EQ(game.entries[1].transport, "SHARED");
  EXPECT_EQ(game.entries[2].direction, Direction::Shown);
  EXPECT_EQ(game.entries[2].shows, "2");
  // A game that was never stored loads as one without entries and is no error.
  EXPECT_TRUE(archive.Load("09-03-26_nothing").entries.empty());
}

TEST_F(ArchiveFolder, PassesOverWhatACrashLeftAndNamesADamagedEntry) {
  archive.Add("g", Entry(Direction::Sent, "first\n"));
  // A temporary file as a crash may leave it: a dot in front, a .tmp- ending and content cut
  // short.
  box.WriteBytes(box.Path("archive/g/.0002-received.txt.tmp-Ab12Cd"),
                 "Keth-Archive-Entry: 1\nDirec");
  box.WriteBytes(box.Path("archive/g/README"), "a note of the user's");
  EXPECT_EQ(archive.Load("g").entries.size(), 1u);
  // The new entry gets number 2 although the leftover bears 0002, so a half-written file uses up
  // no number.
  EXPECT_EQ(archive.Add("g", Entry(Direction::Received, "second\n")), 2);

  // This file has a proper entry's name, so it must not be passed over like the two above:
  // skipping it would hide a lost move.
  box.WriteBytes(box.Path("archive/g/0003-received.txt"), "cut off before its en");
  try {
    archive.Load("g");
    // Reached when Load throws nothing, which would otherwise let the test pass.
    ADD_FAILURE() << "a damaged entry was read";
  } catch (const StationError& error) {
    EXPECT_EQ(std::string(error.what()), "the archive entry " +
                                             box.Path("archive/g/0003-received.txt").string() +
                                             " is damaged: it is no entry");
  }
}

TEST(Outbox, KeepsRepliesInTheirOrderUntilTheyAreRemoved) {
  e2e::Sandbox box;
  fs::create_directories(box.Path("outbox"));
  const Outbox outbox(box.Path("outbox"));
  // The name comes first and is left empty, since Add makes it and returns it.
  OutboxEntry entry{"",    "g1", "SHARED", "BRAVO SMITH", "2026-03-07 14:05:33", "answers entry 4",
                    "m1\n"};
  const std::string first = outbox.Add(entry);
  // Both entries carry the same time, so that field alone cannot give their order.
  entry.game = "g2";
  entry.message = "m2\n";
  const std::string second = outbox.Add(entry);
  std::vector<OutboxEntry> entries = outbox.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, first);
  EXPECT_EQ(entries[0].game, "g1");
  EXPECT_EQ(entries[0].player, "BRAVO SMITH");
  EXPECT_EQ(entries[0].note, "answers entry 4");
  EXPECT_EQ(entries[0].message, "m1\n");
  EXPECT_EQ(entries[1].name, second);
  entries[0].message = "m1 readdressed\n";
  // Replace finds the stored entry by its name. It must not add another, or more than one would be
  // left after the Remove.
  outbox.Replace(entries[0]);
  outbox.Remove(entries[1]);
  entries = outbox.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "m1 readdressed\n");
}

TEST(SafeFiles, ReplaceAFileWholeAndLeaveNoTemporaryBehind) {
  e2e::Sandbox box;
  const fs::path file = box.Path("settings.txt");
  WriteFileSafely(file, "one");
  WriteFileSafely(file, "two");
  EXPECT_EQ(ReadFileIfThere(file), "two");
  // Unlike WriteFileSafely, this refuses an existing file: it returns false and leaves "two" in
  // place.
  EXPECT_FALSE(CreateFileSafely(file, "three"));
  EXPECT_EQ(ReadFileIfThere(file), "two");
  EXPECT_EQ(ReadFileIfThere(box.Path("missing")), std::nullopt);
  // "two" has three bytes, over the limit of 2, and must be refused rather than cut short.
  EXPECT_THROW(ReadFileIfThere(file, 2), StationError);
  // Counts the regular files beside settings.txt, where a temporary left by the writes would show.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(box.root())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_THROW(WriteFileSafely(box.Path("no/such/folder/x"), "x"), StationError);
}

}  // namespace
}  // namespace keth::mail
