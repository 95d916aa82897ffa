// keth-mail end to end tidying what the station keeps: refused arrivals listed with their
// Message-ID and reason and removed by name, Message-ID or all at once; a game forgotten
// into the attic with its unsent reply, never deleted; and the half-written files of
// killed runs removed by the next run, this station's own kind only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"
#include "transport/folder_transport.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

// Runs two keth-mail stations, ALPHA and BRAVO, against one shared folder and checks exit status,
// printed text and the files left behind. Each test builds its state by real runs of the tool, by
// writing files straight into the folders, or by both, and then runs the command it is about. A
// message moves only when a station runs: new or play puts a file into the shared folder, and the
// other side's check takes it out. The order of the runs is therefore part of each test's setup.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class KethMailKeeping : public ::testing::Test {
 protected:
  KethMailKeeping() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  // Bypasses ALPHA's station, so the text may be anything, well formed or not. The file name
  // carries the receiver first, then the sender, which is why BRAVO's next check picks it up.
  void Put(const std::string& text, const std::string& stamp) {
    Sandbox::WriteBytes(shared_.path() / mail::MessageFileName("bravo", "alpha", stamp, text),
                        text);
  }

  // Must stay declared before the two stations: members are built in this order, and both
  // constructors are given the folder.
  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
};

TEST_F(KethMailKeeping, RefusedMessagesAreListedAndRemovedOnlyWhenAskedTo) {
  EXPECT_EQ(bravo_.Mail({"rejected"}).out, "Nothing was refused.\n");
  Put("Subject: hello\n\nno game here\n", "20260307-140000");
  Put("X-Keth-Game: x\nMessage-ID: <junk.2@example.org>\n\nno block\n", "20260307-140100");
  // Refusing both messages still counts as a successful check. The one stamped 14:00 becomes 1.txt
  // and the one stamped 14:01 becomes 2.txt.
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);

  RunResult run = bravo_.Mail({"rejected"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "1.txt  ")) << run.out;
  EXPECT_TRUE(Contains(run.out,
                       "  Message-ID: none\n  refused: it is not a game message (it "
                       "has no X-Keth-Game header)\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "2.txt  ")) << run.out;
  EXPECT_TRUE(Contains(run.out,
                       "  Message-ID: <junk.2@example.org>\n  refused: it holds no game "
                       "message block"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "2 messages in ")) << run.out;

  // "1" fits 1.txt but "7" fits nothing, so the whole command is turned down and 1.txt stays as
  // well.
  run = bravo_.Mail({"rejected", "remove", "1", "7"});
  EXPECT_EQ(run.status, 2) << Printed(run);
  EXPECT_TRUE(Contains(run.err, "no refused message is called \"7\"")) << run.err;
  EXPECT_EQ(bravo_.MailFiles("rejected").size(), 2u) << "nothing is removed when a name fits none";
  run = bravo_.Mail({"rejected", "remove", "<junk.2@example.org>"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_EQ(run.out, "Removed 2.txt.\n");
  EXPECT_EQ(bravo_.MailFiles("rejected"), std::vector<std::string>{"1.txt"});
  Put("Subject: again\n\nno game here\n", "20260307-140200");
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  // 1.txt kept its number when 2.txt went, and the new arrival takes the free number 2.
  EXPECT_EQ(bravo_.MailFiles("rejected"), (std::vector<std::string>{"1.txt", "2.txt"}));
  run = bravo_.Mail({"rejected", "remove", "--all"});
  EXPECT_EQ(run.out, "Removed 1.txt.\nRemoved 2.txt.\n");
  EXPECT_TRUE(bravo_.MailFiles("rejected").empty());
}

TEST_F(KethMailKeeping, AForgottenGameGoesIntoTheAtticWithItsUnsentReply) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  ASSERT_EQ(bravo_.Mail({"play"}, TurnKeys("D6E5")).status, 0);
  ASSERT_EQ(alpha_.Mail({"check"}).status, 0);
  // Renaming the folder makes it unreachable, so play ends with status 4 and the reply F4D6 stays
  // in the outbox.
  const fs::path away = shared_.path().string() + "-unplugged";
  fs::rename(shared_.path(), away);
  ASSERT_EQ(alpha_.Mail({"play"}, TurnKeys("F4D6")).status, 4);
  // Put back before anything is forgotten, so the later send could deliver a reply if one were
  // still queued. ALPHA's check has already emptied the folder.
  fs::rename(away, shared_.path());
  // The key is read now because the archive is empty once the game is forgotten.
  const std::vector<std::string> games = alpha_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  ASSERT_EQ(alpha_.MailFiles("outbox").size(), 1u);

  RunResult run = alpha_.Mail({"forget", "CHARLIE"});
  EXPECT_EQ(run.status, 2) << Printed(run);
  run = alpha_.Mail({"forget", "BRAVO"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  const fs::path attic = alpha_.MailFolder() / "attic" / games[0];
  EXPECT_EQ(run.out, "Forgot the game " + games[0] +
                         " against BRAVO with its 1 unsent reply; it "
                         "is kept in " +
                         attic.string() + ".\n");
  EXPECT_TRUE(alpha_.MailFiles("archive").empty());
  EXPECT_TRUE(alpha_.MailFiles("outbox").empty());
  // G3F4 is the sent entry and D6E5 the received one. The unsent F4D6 has no archive entry of its
  // own: it comes from outbox/0001.txt and gets the prefix "outbox-" in the attic.
  EXPECT_EQ(alpha_.MailFiles("attic/" + games[0]),
            (std::vector<std::string>{"0001-sent.txt", "0002-received.txt", "outbox-0001.txt"}));
  EXPECT_TRUE(Contains(alpha_.Mail({"list"}).out, "No games yet")) << "off the list";
  EXPECT_EQ(alpha_.Mail({"send"}).out, "Nothing waits in the outbox.\n");
  EXPECT_TRUE(shared_.Files().empty()) << "a forgotten reply is not sent";
}

// A junk game an earlier keth-mail made of a forged message (no opponent, the key "_")
// is listed until it is forgotten; then it lies in the attic.
TEST_F(KethMailKeeping, AJunkGameOfAnEarlierKethMailIsForgotten) {
  Sandbox::WriteBytes(bravo_.MailFolder() / "archive" / "_" / "0001-received.txt",
                      "Keth-Archive-Entry: 1\nDirection: received\nTime: 2026-03-07 14:05:33\n"
                      "Transport: SHARED\n\nX-Keth-Game: x\nMessage-ID: <junk@example.org>\n\n"
                      "-----BEGIN KETH GAME MESSAGE-----\nLength: 4\nCRC-32: 00000000\n|junk|\n"
                      "-----END KETH GAME MESSAGE-----\n");
  RunResult run = bravo_.Mail({"list"});
  EXPECT_TRUE(Contains(run.out, "\n_ ")) << run.out;
  // With no opponent to go by, the game is named by its key, and the answer leaves out the
  // "against" part.
  run = bravo_.Mail({"forget", "_"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_EQ(run.out, "Forgot the game _; it is kept in " +
                         (bravo_.MailFolder() / "attic" / "_").string() + ".\n");
  EXPECT_TRUE(Contains(bravo_.Mail({"list"}).out, "No games yet"));
  EXPECT_EQ(bravo_.MailFiles("attic/_"), std::vector<std::string>{"0001-received.txt"});
}

TEST_F(KethMailKeeping, HalfWrittenFilesOfKilledRunsAreRemovedByTheNextRun) {
  // A real game supplies the key and the message file name that the planted names below are built
  // from.
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  const std::vector<std::string> games = alpha_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  const fs::path keth = alpha_.box().drive() / "KETH";
  const fs::path mail = alpha_.MailFolder();
  const std::string sent = shared_.Files().at(0);
  // One leftover for each place written to. In the station's folders the name is a dot, the
  // target's name, ".tmp-" and six characters; in the shared folder it is ".part-", the message's
  // name and a number.
  const std::vector<fs::path> leftovers = {
      keth / ".KETH-IN.DAT.tmp-a1B2c3",
      mail / ".settings.txt.tmp-Zz09Yy",
      mail / "archive" / games[0] / ".0002-received.txt.tmp-Ab12Cd",
      mail / "outbox" / ".0001.txt.tmp-QwErTy",
      mail / "rejected" / ".3.txt.tmp-000000",
      shared_.path() / (".part-" + sent + "-4242"),
  };
  const std::vector<fs::path> kept = {
      keth / ".KETH-IN.DAT.tmp-fresh1",                  // changed just now
      mail / "archive" / games[0] / "notes.tmp-a1B2c3",  // not of keth-mail's naming
      shared_.path() / (".part-" +
                        mail::MessageFileName("alpha", "bravo", "20260307-140000",
                                              "m") +
                        "-77"),  // BRAVO's own
  };
  // Old enough for a half-written file to count as abandoned.
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const fs::path& file : leftovers) {
    Sandbox::WriteBytes(file, "half");
    fs::last_write_time(file, hourAgo);
  }
  for (const fs::path& file : kept) Sandbox::WriteBytes(file, "half");
  // These two are made just as old as the leftovers, so only their names can save them. The
  // indexes follow the order of the list above.
  fs::last_write_time(kept[1], hourAgo);
  fs::last_write_time(kept[2], hourAgo);
  // This name fits the pattern, so only its age protects it. A time one hour ahead keeps it young
  // however long the run takes.
  fs::last_write_time(kept[0], fs::file_time_type::clock::now() + std::chrono::hours(1));

  const RunResult run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  for (const fs::path& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
  for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::exists(shared_.path() / sent)) << "the finished message stays";
}

// A station as the earlier keth-mail left it: folders and files that others may read, and
// a reply recorded as sent that a crash left in the outbox too. It is read as it is; its
// folder is made private; the reply goes once more and the receiver drops the copy.
TEST_F(KethMailKeeping, AStationOfTheEarlierKethMailIsReadAndMadePrivate) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  const fs::path mail = alpha_.MailFolder();
  const std::vector<std::string> games = alpha_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  const std::string sent = Sandbox::ReadBytes(mail / "archive" / games[0] / "0001-sent.txt");
  // An archive entry and an outbox entry both consist of head lines, a blank line and the message.
  // Cutting after the first blank line gives the message unchanged, so its Message-ID is the one
  // BRAVO has already archived.
  Sandbox::WriteBytes(mail / "outbox" / "0001.txt",
                      "Keth-Outbox-Entry: 1\nGame: " + games[0] +
                          "\nTransport: SHARED\nPlayer: BRAVO\nQueued: 2026-03-07 14:05:33\nNote: "
                          "the first move of the game\n\n" +
                          sent.substr(sent.find("\n\n") + 2));
  for (const auto& entry : fs::recursive_directory_iterator(mail))
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
  // The iterator above yields only what lies inside the folder, not the folder itself.
  fs::permissions(mail, fs::perms(0755));

  RunResult run = alpha_.Mail({"list"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "BRAVO to move (your reply waits in the outbox)")) << run.out;
  // Even list, which sends nothing, tightens the folder. The mask leaves just the nine read, write
  // and execute bits to compare.
  EXPECT_EQ(fs::status(mail).permissions() & fs::perms::all, fs::perms(0700));
  run = alpha_.Mail({"send"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Sent move 1 of ALPHA v BRAVO")) << run.out;
  // The move was already archived as sent, so sending it again adds no second entry.
  EXPECT_EQ(alpha_.MailFiles("archive/" + games[0]), std::vector<std::string>{"0001-sent.txt"});
  run = bravo_.Mail({"check"});
  EXPECT_TRUE(Contains(run.out, "Dropped a copy of move 1 of ALPHA v BRAVO")) << Printed(run);
  // The dropped copy changed nothing: the game still stands at Black's move 1 with BRAVO to play.
  EXPECT_TRUE(Contains(run.out, "ALPHA     1 Black's  your move")) << run.out;
}

}  // namespace
}  // namespace keth::e2e
