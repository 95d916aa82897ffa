// The first step of a run by mail: a game in progress cut into lines; a new game through the
// player list, the duplicate warning and the BBS list, with the inbound record's two fields.
#include "flow/new_mail_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "machine/platform_error.h"
#include "players/config_records.h"
#include "rules/board_model.h"
#include "support/case_name.h"
#include "support/station_support.h"

namespace keth {
namespace {

using test::InRecordBytes;
using test::kDown;
using test::kPgDn;
using test::PlayerRecordBytes;
using test::Station;

std::string Bbs(const std::string& name, const std::string& format, const std::string& c,
                char kind = 'E') {
  BbsFields f;
  f.kind = kind;
  f.name = name;
  f.format = format;
  f.cColumn = c;
  f.packer = "PKZIP";
  f.unpacker = "PKUNZIP";
  f.description = "LOCAL BOARD";
  return BbsRecord(f);
}

std::vector<std::string> StationConfig() {
  return {LocalUserRecord("ALPHA"), PlayerRecordBytes("BRAVO"), PlayerRecordBytes("CHARLIE"),
          Bbs("HOMEBBS", "QWK", "123")};
}

struct KindCase {
  const char* kind;
  bool newGame;
};

class MessageKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(MessageKind, OnlyNewGameInCapitalsStartsTheSetUp) {
  Station s;
  s.WriteConfig(StationConfig());
  s.WriteInbound(InRecordBytes(GetParam().kind, "BRAVO", "A:B::C   "));
  s.Enter();  // the opponent, when the player list opens
  s.Enter();  // the BBS
  StartMailGame(s.game);
  if (GetParam().newGame) {
    EXPECT_EQ(s.game.flow.PlayerNames[2], "BRAVO");
    EXPECT_EQ(s.game.flow.MessageLines[1], "A:B::C");
  } else {
    EXPECT_EQ(s.game.flow.MessageLineCount, 4);
    EXPECT_EQ(s.game.flow.MessageLines[4], "C");
    EXPECT_EQ(s.host.keys.size(), 2u);  // no dialog was opened
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageKind,
    ::testing::Values(KindCase{"NEW GAME", true}, KindCase{"NEW GAME                 ", true},
                      KindCase{"new game", false}, KindCase{" NEW GAME", false},
                      KindCase{"NEW  GAME", false}, KindCase{"GAME MESSAGE", false}),
    [](const auto& info) { return test::CaseName(info.index, info.param.kind); });

TEST(StartMailGame, CutsAGameInProgressTheSameWayTwice) {
  Station s;
  s.WriteInbound(InRecordBytes("MOVE", "BRAVO", "A:B::C"));
  for (int run = 0; run < 2; ++run) {
    StartMailGame(s.game);
    const FlowState& flow = s.game.flow;
    EXPECT_EQ(flow.MessageLineCount, 4);
    EXPECT_EQ(
        std::vector<std::string>(flow.MessageLines.begin() + 1, flow.MessageLines.begin() + 5),
        (std::vector<std::string>{"A", "B", "", "C"}));
  }
}

TEST(StartMailGame, SetsUpANewGame) {
  Station s;
  s.WriteConfig(StationConfig());
  const std::string inbound = InRecordBytes("NEW GAME", "  FROM BRAVO  ", "  HEADER TEXT   ");
  s.WriteInbound(inbound);
  s.game.board.PieceGrid[1] = "xxxxxxxx";
  s.Enter();
  s.Enter();
  StartMailGame(s.game);
  const FlowState& flow = s.game.flow;
  EXPECT_EQ(flow.PlayerNames[1], "ALPHA");
  EXPECT_EQ(flow.PlayerNames[2], "BRAVO");
  EXPECT_EQ(flow.PlayerFlags[1], "Y");
  EXPECT_EQ(flow.PlayerFlags[2], "Y");
  EXPECT_EQ(flow.MessageLines[1], "  HEADER TEXT");
  EXPECT_EQ(flow.MessageLines[2], "  FROM BRAVO");
  BoardState start;
  InitBoard(start);
  EXPECT_EQ(s.game.board.PieceGrid, start.PieceGrid);
  EXPECT_EQ(s.game.board.KingGrid, start.KingGrid);
  const std::string after = s.Inbound();
  ASSERT_EQ(after.size(), inbound.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i > 11 && i < 1673) {
      EXPECT_EQ(after[i], inbound[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after.substr(0, 12), "HOMEBBS.QWK ");
  EXPECT_EQ(after.substr(1673, 3), "123");
}

struct PacketCase {
  const char* name;
  std::string record;
  std::string packet;
  std::string cColumn;
};

class PacketName : public ::testing::TestWithParam<PacketCase> {};

TEST_P(PacketName, IsTheBbsNameWithTheFormatsExtension) {
  Station s;
  s.WriteConfig({LocalUserRecord("ALPHA"), PlayerRecordBytes("BRAVO"), GetParam().record});
  s.WriteInbound(InRecordBytes("NEW GAME", "", ""));
  s.Enter();
  s.Enter();
  StartMailGame(s.game);
  EXPECT_EQ(s.Inbound().substr(0, 12), GetParam().packet);
  EXPECT_EQ(s.Inbound().substr(1673, 3), GetParam().cColumn);
}

BbsFields BareBbs(const std::string& name, const std::string& format) {
  BbsFields f;
  f.name = name;
  f.format = format;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PacketName,
    ::testing::Values(
        PacketCase{"EightLetters", Bbs("ABCDEFGH", "QWK", "C01"), "ABCDEFGH.QWK", "C01"},
        PacketCase{"FiveLetters", Bbs("BBS01", "QWK", "7"), "BBS01.QWK   ", "7  "},
        PacketCase{"BlueWave", Bbs("WAVES", "BLUEWAVE", "X", 'T'), "WAVES.NEW   ", "X  "},
        PacketCase{"OtherFormat", Bbs("FIDO", "FIDONET", "F"), "FIDO        ", "F  "},
        PacketCase{"FormatInSmallLetters", Bbs("LOW", "qwk", "L"), "LOW         ", "L  "},
        // columns after the format all blank: the extension is still found
        PacketCase{"NothingAfterTheFormat", BbsRecord(BareBbs("BARE", "QWK")), "BARE.QWK    ",
                   "   "}),
    [](const auto& info) { return info.param.name; });

TEST(StartMailGame, WarnsWhenTheOpponentIsTheLocalUserAndAsksAgain) {
  Station s;
  s.WriteConfig({LocalUserRecord("ALPHA"), PlayerRecordBytes("ALPHA"), PlayerRecordBytes("alpha"),
                 Bbs("HOMEBBS", "QWK", "123")});
  s.WriteInbound(InRecordBytes("NEW GAME", "", ""));
  s.Enter();     // ALPHA: the same as player 1
  s.Type("x");   // dropped by the warning
  s.Enter();     // leaves the warning
  s.Key(kDown);  // the list again, from row 1
  s.Enter();     // "alpha": another name
  s.Enter();     // the BBS
  StartMailGame(s.game);
  EXPECT_EQ(s.game.flow.PlayerNames[2], "alpha");
  const IndexedImage warning = s.ScreenAtKey(1);
  EXPECT_EQ(e2e::ScreenText(warning, 7, 11, 31), "         W A R N I N G         ");
  EXPECT_EQ(e2e::TextColourAt(warning, 7, 20), 12);
  EXPECT_EQ(e2e::ScreenText(warning, 9, 11, 31), "    Player Has Been Entered!   ");
  EXPECT_EQ(e2e::ScreenText(warning, 11, 11, 31), "   Press <Enter> To Try Again  ");
  EXPECT_EQ(e2e::TextColourAt(warning, 11, 14), 14);
  EXPECT_EQ(warning.at(70, 70), 15);
  EXPECT_EQ(warning.at(337, 170), 15);
  EXPECT_EQ(e2e::ScreenText(s.ScreenAtKey(3), 5, 26, 28), "Select A Player For New Game");
}

TEST(StartMailGame, AcceptsAnyOpponentWithoutALocalUserRecord) {
  Station s;
  s.WriteConfig({PlayerRecordBytes("BRAVO"), Bbs("HOMEBBS", "QWK", "123")});
  s.WriteInbound(InRecordBytes("NEW GAME", "", ""));
  s.Enter();
  s.Enter();
  StartMailGame(s.game);
  EXPECT_EQ(s.game.flow.PlayerNames[1], "");
  EXPECT_EQ(s.game.flow.PlayerNames[2], "BRAVO");
}

struct AbandonCase {
  const char* name;
  std::vector<std::string> keys;
};

class Abandon : public ::testing::TestWithParam<AbandonCase> {};

TEST_P(Abandon, EndsTheProgramWithoutWritingAnExchangeFile) {
  Station s;
  s.WriteConfig(StationConfig());
  const std::string inbound = InRecordBytes("NEW GAME", "", "");
  s.WriteInbound(inbound);
  for (const std::string& key : GetParam().keys) s.host.Key(key);
  EXPECT_THROW(StartMailGame(s.game), ProgramEnd);
  EXPECT_EQ(s.Inbound(), inbound);
  EXPECT_FALSE(s.Exists("KETH/KETH-OUT.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Abandon,
    ::testing::Values(AbandonCase{"EscAtThePlayerList", {"\x1b"}},
                      AbandonCase{"EmptyPlayerRow", {test::ScriptedHost::Extended(kPgDn), "\r"}},
                      AbandonCase{"EscAtTheBbsList", {"\r", "\x1b"}},
                      AbandonCase{"EmptyBbsRow",
                                  {"\r", test::ScriptedHost::Extended(kDown),
                                   test::ScriptedHost::Extended(kPgDn), "\r"}}),
    [](const auto& info) { return info.param.name; });

// ---- the BBS list ----

std::vector<std::string> ManyBbses(int n) {
  std::vector<std::string> records;
  for (int i = 1; i <= n; ++i) {
    records.push_back(Bbs("BBS" + std::to_string(i), i % 2 ? "QWK" : "BLUEWAVE", std::to_string(i),
                          i % 3 ? 'E' : 'T'));
  }
  return records;
}

TEST(SelectBbs, EnterOnRowTwoOfTheSecondPageChoosesEntryTwelve) {
  Station s;
  s.WriteConfig(ManyBbses(25));
  s.Key(kPgDn);
  s.Key(kDown);
  s.Enter();
  const std::string line = SelectBbs(s.game);
  ASSERT_EQ(line.size(), 62u);
  EXPECT_EQ(line, "BBS12    BLUEWAVE   12  PKZIP    PKUNZIP  Local board         ");
}

// Scan codes 97..122 (Ctrl-F4..F10, Alt-F1..F10 and the like) in capitals would be Page
// Up, Page Down and the cursor keys.
TEST(SelectBbs, ScanCodesOfSmallLettersAreIgnored) {
  Station s;
  s.WriteConfig(ManyBbses(25));
  for (int code = 97; code <= 122; ++code) s.Key(code);
  s.Key(kDown);
  s.Enter();
  EXPECT_EQ(SelectBbs(s.game).substr(0, 8), "BBS2    ");
}

TEST(SelectBbs, EscReturnsAnEmptyTextAndEveryOtherKeyIsIgnored) {
  Station s;
  s.WriteConfig(ManyBbses(3));
  s.Type("ADE");
  s.Esc();
  EXPECT_EQ(SelectBbs(s.game), "");
  EXPECT_EQ(s.Config(), [] {
    std::string bytes;
    for (const std::string& r : ManyBbses(3)) bytes += r;
    return bytes;
  }());
}

TEST(SelectBbs, ShowsTheHeadingAndColoursTheKinds) {
  Station s;
  s.WriteConfig(ManyBbses(4));
  s.Key(kDown);
  s.Enter();
  SelectBbs(s.game);
  const IndexedImage screen = s.ScreenAtKey(1);
  EXPECT_EQ(e2e::ScreenText(screen, 4, 20, 41), "Select Local or National(Inter) BBS names");
  EXPECT_EQ(e2e::ScreenText(screen, 18, 30, 21), "Select item from list");
  EXPECT_EQ(e2e::ScreenText(screen, 6, 11, 62),
            "<Name  > <Format  > <C> <Packer> <UnPack> <Description       >");
  EXPECT_EQ(e2e::TextColourAt(screen, 6, 11), 7);
  EXPECT_EQ(e2e::ScreenText(screen, 7, 7, 20), "  1 BBS1     QWK    ");
  EXPECT_EQ(e2e::TextColourAt(screen, 7, 9), 15);
  EXPECT_EQ(e2e::TextColourAt(screen, 7, 11), 13);  // kind E
  EXPECT_EQ(e2e::TextColourAt(screen, 8, 11), 14);  // highlighted
  EXPECT_EQ(e2e::TextColourAt(screen, 9, 11), 5);   // kind T
  EXPECT_EQ(e2e::ScreenText(screen, 11, 7, 8), "  5     ");
  EXPECT_EQ(screen.at(45, 30), 15);
  EXPECT_EQ(screen.at(585, 260), 15);
}

}  // namespace
}  // namespace keth
