// The folder transport: one file per message, named for its addressee and written whole;
// collecting takes only finished files for this station and leaves everything else alone.
#include "transport/folder_transport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "e2e/e2e_support.h"

namespace keth::mail {
namespace {

namespace fs = std::filesystem;

// A sorted set lets the tests compare the whole folder at once, whatever order the directory gives
// its entries in.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

struct SharedFolder : ::testing::Test {
  e2e::Sandbox box;
  // Must stay below `box`, since members are initialised in the order of their declaration and
  // this path comes from the sandbox.
  fs::path folder = box.Path("shared");
  SharedFolder() { fs::create_directories(folder); }
  void Put(const std::string& name, const std::string& text) const {
    e2e::Sandbox::WriteBytes(folder / name, text);
  }
};

TEST_F(SharedFolder, SendWritesOneFileForTheAddresseeAndNothingElse) {
  FolderTransport alpha(folder, "alpha");
  alpha.Send("bravo", "the message\n");
  const std::set<std::string> names = Names(folder);
  ASSERT_EQ(names.size(), 1u);
  const std::string name = *names.begin();
  // rfind with position 0 tests only the start of the name; the stamp and hash that follow are
  // left open here.
  EXPECT_EQ(name.rfind("to-bravo.from-alpha.", 0), 0u) << name;
  EXPECT_EQ(e2e::Sandbox::ReadBytes(folder / name), "the message\n");

  FolderTransport bravo(folder, "bravo");
  const std::vector<Arrival> arrivals = bravo.Collect(nullptr);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].handle, name);
  EXPECT_EQ(arrivals[0].text, "the message\n");
  // The file lies in the same folder, but it is addressed to bravo, so its sender must not collect
  // it.
  EXPECT_TRUE(FolderTransport(folder, "alpha").Collect(nullptr).empty());
  bravo.Remove(arrivals[0]);
  bravo.Remove(arrivals[0]);  // twice is harmless
  EXPECT_TRUE(Names(folder).empty());
}

TEST_F(SharedFolder, TheSameMessageSentAgainLiesThereOnce) {
  FolderTransport alpha(folder, "alpha");
  alpha.Send("bravo", "move 3\n");
  alpha.Send("bravo", "move 3\n");
  alpha.Send("bravo", "move 5\n");
  // Three sends of two different texts must leave two files.
  EXPECT_EQ(Names(folder).size(), 2u);
}

TEST_F(SharedFolder, CollectLeavesAloneWhatIsNotAFinishedMessageForThisStation) {
  const std::string ours = MessageFileName("bravo", "alpha", "20260307-140533", "m1");
  const std::string later = MessageFileName("bravo", "alpha", "20260307-150000", "m2");
  // The later message is written first, so the expected order cannot come from the order of
  // writing.
  Put(later, "second");
  Put(ours, "first");
  // Five names that must all be passed over. Cutting the last 4 characters takes off ".eml", so
  // the two conflict copies still end like messages but have extra text after the hash.
  const std::set<std::string> others = {
      MessageFileName("charlie", "alpha", "20260307-140533", "m3"),  // for another station
      ".part-" + ours + "-123",                                      // still being written
      ours.substr(0, ours.size() - 4) + ".sync-conflict-20260307-140600-ABC.eml",
      ours.substr(0, ours.size() - 4) + " (conflicted copy).eml", "notes.txt"};
  for (const std::string& name : others) Put(name, "not for collecting");
  std::vector<std::string> progress;
  const std::vector<Arrival> arrivals =
      FolderTransport(folder, "bravo").Collect([&](const std::string& line) {
        progress.push_back(line);
      });
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[0].text, "first");  // oldest first
  EXPECT_EQ(arrivals[1].text, "second");
  ASSERT_EQ(progress.size(), 2u);
  // Only two of the five leftovers are reported as wrongly named; the others must not raise the
  // number.
  EXPECT_NE(progress[0].find("2 file(s) whose names are not those of finished messages"),
            std::string::npos)
      << progress[0];
  // Each removal uses a new transport object, so the handle in the arrival must be enough to find
  // the file.
  for (const Arrival& arrival : arrivals) FolderTransport(folder, "bravo").Remove(arrival);
  EXPECT_EQ(Names(folder), others);
}

TEST_F(SharedFolder, AFolderThatCannotBeReachedIsATransportError) {
  // Constructing the transport on a missing folder is allowed; the error comes on use. Collect
  // must throw too, or an unmounted share would look like an empty one.
  FolderTransport gone(folder / "unmounted", "alpha");
  EXPECT_THROW(gone.Send("bravo", "x"), TransportError);
  EXPECT_THROW(gone.Collect(nullptr), TransportError);
  Put("a-file", "");
  // Caught by hand rather than with EXPECT_THROW because the exact message is checked, and it must
  // name the path.
  try {
    FolderTransport(folder / "a-file", "alpha").Send("bravo", "x");
    ADD_FAILURE() << "sent into a file";
  } catch (const TransportError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the shared folder " + (folder / "a-file").string() + " is not a folder");
  }
}

TEST(MessageFileNames, AreReadOnlyInTheirExactForm) {
  // The sender has a dash and a digit of its own, so the reader must not take a dash for the end
  // of a part.
  const std::string name = MessageFileName("bravo", "alpha-2", "20260307-140533", "m");
  const std::optional<MessageFileParts> parts = ReadMessageFileName(name);
  ASSERT_TRUE(parts.has_value()) << name;
  EXPECT_EQ(parts->to, "bravo");
  EXPECT_EQ(parts->from, "alpha-2");
  EXPECT_EQ(parts->stamp, "20260307-140533");
  EXPECT_EQ(parts->hash.size(), 16u);
  // Each name breaks the form in its own way, among them capital hex digits, a stamp split 7 and 7
  // instead of 8 and 6, a hash of 15 digits instead of 16, and a capital in the address.
  for (const std::string& bad : std::vector<std::string>{
           name + ".part", "x" + name, name.substr(0, name.size() - 4) + ".EML",
           "to-bravo.from-alpha.20260307-140533.0123456789ABCDEF.eml",
           "to-bravo.from-alpha.2026030-1405330.0123456789abcdef.eml",
           "to-bravo.from-alpha.20260307-140533.0123456789abcde.eml",
           "to-Bravo.from-alpha.20260307-140533.0123456789abcdef.eml",
           "to-bravo.from-alpha.20260307-140533.0123456789abcdef.copy.eml"})
    EXPECT_FALSE(ReadMessageFileName(bad).has_value()) << bad;
}

TEST(FolderAddress, TakesSmallLettersDigitsAndDashes) {
  EXPECT_TRUE(IsFolderAddress("bravo-2"));
  // Addresses become part of file names, so dots and slashes must be refused. The last one uses
  // only allowed characters but is 41 long, so only its length can rule it out.
  for (const char* bad : {"", "Bravo", "bravo.x", "../bravo", "bravo smith",
                          "a2345678901234567890123456789012345678901"})
    EXPECT_FALSE(IsFolderAddress(bad)) << bad;
}

}  // namespace
}  // namespace keth::mail
