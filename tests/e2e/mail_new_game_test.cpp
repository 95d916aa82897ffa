// A new game by mail through the real program: a station set up with keth-cfg, both dialogs,
// the packet name written back, and the first move sent to the opponent.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"
#include "e2e/mail_companion.h"

namespace keth::e2e {
namespace {

TEST(MailNewGame, IsSetUpThroughBothDialogsAndSendsTheFirstMove) {
  MailStation alpha("ALPHA");
  alpha.SetUp({"BRAVO", "CHARLIE"});
  const std::string request = InboundRecord("NEW GAME", "KETH LEAGUE", "ROUND ONE");
  const RunResult run = alpha.Play(request,
                                   "<shot players.png><Enter>"
                                   "<shot bbs.png><Down><Enter>"
                                   "<shot move.png><Space>G3F4<Space><shot note.png>N");
  ASSERT_EQ(run.status, 0) << run.err;

  const IndexedImage players = alpha.Shot("players.png");
  EXPECT_EQ(ScreenText(players, 5, 26, 28), "Select A Player For New Game");
  EXPECT_EQ(ScreenText(players, 8, 24, 11), "  1 BRAVO  ");
  EXPECT_EQ(TextColourAt(players, 8, 28), 14);
  EXPECT_EQ(ScreenText(players, 9, 24, 11), "  2 CHARLIE");
  EXPECT_EQ(TextColourAt(players, 9, 28), 9);
  EXPECT_EQ(ScreenText(players, 22, 20, 31), "          Enter Player 2's Name");

  const IndexedImage bbs = alpha.Shot("bbs.png");
  EXPECT_EQ(ScreenText(bbs, 4, 20, 41), "Select Local or National(Inter) BBS names");
  EXPECT_EQ(ScreenText(bbs, 7, 7, 66),
            "  1 HOMEBBS  QWK        123 PKZIP    PKUNZIP  Home board          ");
  EXPECT_EQ(ScreenText(bbs, 8, 7, 66),
            "  2 FARBBS   BLUEWAVE   X9                    Far away            ");
  EXPECT_EQ(TextColourAt(bbs, 8, 11), 5);  // kind T

  EXPECT_EQ(PromptOf(alpha.Shot("move.png")), "ALPHA Please make your move.");
  EXPECT_EQ(PromptOf(alpha.Shot("note.png")), "Would you like to send a message to BRAVO (Y/N)");

  // Only the packet name and the C column of the inbound record changed.
  const std::string inbound = alpha.Inbound();
  ASSERT_EQ(inbound.size(), request.size());
  EXPECT_EQ(inbound.substr(0, 12), "FARBBS.NEW  ");
  EXPECT_EQ(inbound.substr(12, 1673 - 12), request.substr(12, 1673 - 12));
  EXPECT_EQ(inbound.substr(1673), "X9 ");

  const Reply reply = alpha.Outbound();
  ASSERT_TRUE(reply.written);
  EXPECT_EQ(reply.status, 'P');
  EXPECT_EQ(reply.addressee, "BRAVO");
  ASSERT_EQ(reply.lines.size(), 148u);
  EXPECT_EQ(reply.lines[0], "ROUND ONE");
  EXPECT_EQ(reply.lines[1], "KETH LEAGUE");
  EXPECT_EQ(reply.lines[2], "07-03-26");
  EXPECT_EQ(reply.lines[3].substr(0, 7), "14.05.3");
  EXPECT_EQ(reply.lines[4], "1");
  EXPECT_EQ(reply.lines[5], "P");
  EXPECT_EQ(reply.lines[6], "MESS=2");
  EXPECT_EQ(reply.lines[13], "PLAY=2");
  EXPECT_EQ(std::vector<std::string>(reply.lines.begin() + 14, reply.lines.begin() + 18),
            (std::vector<std::string>{"ALPHA", "Y", "BRAVO", "Y"}));
  EXPECT_EQ(reply.lines[18], "GAME=W");
  EXPECT_EQ(reply.lines[146], "LASTMOVE=6756");
  EXPECT_EQ(reply.lines[147], "STOP");
}

TEST(MailNewGame, EscAtThePlayerListEndsWithoutWriting) {
  MailStation alpha("ALPHA");
  alpha.SetUp({"BRAVO"});
  const std::string request = InboundRecord("NEW GAME", "X", "Y");
  const RunResult run = alpha.Play(request, "<Down><Esc>");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(alpha.Inbound(), request);
  EXPECT_FALSE(alpha.Outbound().written);
}

TEST(MailNewGame, TheLocalUserAsOpponentIsRefusedWithTheWarning) {
  MailStation alpha("ALPHA");
  alpha.SetUp({"ALPHA", "BRAVO"});
  const RunResult run =
      alpha.Play(InboundRecord("NEW GAME", "X", "Y"),
                 "<Enter><shot warning.png><Enter><Down><Enter><Enter><shot move.png><Esc>");
  EXPECT_EQ(run.status, 0) << run.err;
  const IndexedImage warning = alpha.Shot("warning.png");
  EXPECT_EQ(ScreenText(warning, 7, 11, 31), "         W A R N I N G         ");
  EXPECT_EQ(ScreenText(warning, 9, 11, 31), "    Player Has Been Entered!   ");
  EXPECT_EQ(ScreenText(warning, 11, 11, 31), "   Press <Enter> To Try Again  ");
  EXPECT_EQ(PromptOf(alpha.Shot("move.png")), "ALPHA Please make your move.");  // Esc: no reply
  EXPECT_FALSE(alpha.Outbound().written);
}

TEST(MailNewGame, LongHeaderLinesAreShortenedSoThatTheReplyIsNeverCut) {
  MailStation alpha("ALPHA");
  alpha.SetUp({"BRAVO"});
  const std::string header1 = std::string(1000, 'H') + "END";
  const std::string header2(25, 'S');
  const RunResult run =
      alpha.Play(InboundRecord("NEW GAME", header2, header1), "<Enter><Enter><Space>G3F4<Space>N");
  ASSERT_EQ(run.status, 0) << run.err;
  const Reply reply = alpha.Outbound();
  ASSERT_EQ(reply.lines.size(), 148u);
  EXPECT_EQ(reply.lines.back(), "STOP");
  EXPECT_EQ(reply.text.size(), 1500u);
  EXPECT_EQ(reply.lines[0], std::string(reply.lines[0].size(), 'H'));  // cut from its end
  EXPECT_LT(reply.lines[0].size(), 1000u);
  EXPECT_EQ(reply.lines[1], header2);  // the shorter header stays whole
}

}  // namespace
}  // namespace keth::e2e
