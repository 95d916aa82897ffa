// The game block: every text comes back byte for byte through lines a mail path keeps,
// and a block that was cut or changed on its way is refused with its reason.
#include "message/game_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/message_examples.h"

namespace keth::mail {
namespace {

struct RoundTrip {
  const char* name;
  std::string text;
};

class GameBlockRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GameBlockRoundTrip, GivesBackTheTextThroughShort7BitLines) {
  const std::vector<std::string> lines = EncodeGameBlock(GetParam().text);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kBlockLineWidth) << line;
    for (char c : line) EXPECT_TRUE(c >= 32 && c <= 126) << "in " << line;
    EXPECT_NE(line.back(), ' ') << "a mail path may drop trailing blanks: " << line;
  }
  const DecodedBlock block = DecodeGameBlock(lines);
  EXPECT_TRUE(block.ok()) << block.error;
  EXPECT_EQ(block.damage, "");
  EXPECT_EQ(block.text, GetParam().text);
}

std::string AllBytes() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GameBlockRoundTrip,
    ::testing::Values(RoundTrip{"Empty", ""}, RoundTrip{"WorkedExample", test::WorkedExampleText()},
                      RoundTrip{"TrailingBlanks", "ALPHA:ALL:" + std::string(180, ' ')},
                      RoundTrip{"EveryByte", AllBytes()},
                      RoundTrip{"EscapeMarkAndBars", "~~|a~7E|"},
                      RoundTrip{"ExactlyOneLine", std::string(74, 'x')},
                      RoundTrip{"OneOverALine", std::string(75, 'x')}),
    [](const auto& info) { return info.param.name; });

TEST(GameBlock, ForgivesLineEndsAndBlanksThatMailPathsAdd) {
  std::vector<std::string> lines = {"Some text before", ""};
  for (const std::string& line : EncodeGameBlock(test::WorkedExampleText()))
    lines.push_back(line + "  \r");
  lines.push_back("-- ");
  const DecodedBlock block = DecodeGameBlock(lines);
  EXPECT_TRUE(block.ok()) << block.error;
  EXPECT_EQ(block.damage, "");
  EXPECT_EQ(block.text, test::WorkedExampleText());
}

struct Damage {
  const char* name;
  std::vector<std::string> (*spoil)(std::vector<std::string>);
  std::string error;   // the block cannot be read
  std::string damage;  // the text read is not the one sent
};

class GameBlockDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(GameBlockDamage, IsRefusedWithItsReason) {
  const DecodedBlock block =
      DecodeGameBlock(GetParam().spoil(EncodeGameBlock(test::WorkedExampleText())));
  EXPECT_TRUE(block.found);
  EXPECT_EQ(block.error, GetParam().error);
  EXPECT_EQ(block.damage, GetParam().damage);
}

const char* const kChecksumDamage =
    "the game text does not match its checksum: the message was damaged on its way";

INSTANTIATE_TEST_SUITE_P(
    Spoilt, GameBlockDamage,
    ::testing::Values(Damage{"AFlippedByte",
                             [](std::vector<std::string> l) {
                               l[4][10] = l[4][10] == 'A' ? 'B' : 'A';
                               return l;
                             },
                             "", kChecksumDamage},
                      Damage{"ALineLost",
                             [](std::vector<std::string> l) {
                               l.erase(l.begin() + 5);
                               return l;
                             },
                             "",
                             "the game text is 654 characters long, its block says 728: the "
                             "message was cut or damaged on its way"},
                      Damage{"CutBeforeItsEnd",
                             [](std::vector<std::string> l) {
                               l.resize(6);
                               return l;
                             },
                             "the message is cut: its game message block has no end", ""},
                      Damage{"ABarLost",
                             [](std::vector<std::string> l) {
                               l[4].pop_back();
                               return l;
                             },
                             "line 5 of the message is damaged inside the game message block", ""},
                      Damage{"ABadEscape",
                             [](std::vector<std::string> l) {
                               l[3] = "|~G1|";
                               return l;
                             },
                             "line 4 of the message is damaged inside the game message block", ""},
                      Damage{"NoChecksum",
                             [](std::vector<std::string> l) {
                               l.erase(l.begin() + 2);
                               return l;
                             },
                             "the game message block has no length or checksum", ""}),
    [](const auto& info) { return info.param.name; });

TEST(GameBlock, IsNotFoundInATextWithoutOne) {
  EXPECT_FALSE(DecodeGameBlock({"Dear BRAVO,", "", "see you on Tuesday."}).found);
}

TEST(TextChecksum, IsTheCrc32OfZipAndPng) {
  EXPECT_EQ(TextChecksum("123456789"), 0xCBF43926u);
  EXPECT_EQ(TextChecksum(""), 0u);
}

}  // namespace
}  // namespace keth::mail
