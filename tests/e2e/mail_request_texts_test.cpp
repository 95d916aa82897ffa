// Games by mail whose new-game request texts, or date and identifier lines, look like
// section keys: both stations still read every message of the game from its own lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/mail_companion.h"

namespace keth::e2e {
namespace {

struct RequestCase {
  const char* name;
  std::string text;    // the request's message text: line 1 of every message
  std::string sender;  // the request's sender: line 2
};

class RequestTexts : public ::testing::TestWithParam<RequestCase> {
 protected:
  RequestTexts() : alpha_("ALPHA"), bravo_("BRAVO") {
    alpha_.SetUp({"BRAVO"});
    bravo_.SetUp({"ALPHA"});
  }

  // One turn at `to` on the reply `from` wrote last; the new reply must be a whole move.
  Reply Forward(MailStation& from, MailStation& to, const std::string& move, int counter) {
    const Reply last = from.Outbound();
    EXPECT_EQ(last.addressee, to.user());
    const RunResult run =
        to.Play(InboundRecord("GAME MESSAGE", from.user(), last.text), TurnKeys(move));
    EXPECT_EQ(run.status, 0) << run.err;
    const Reply reply = to.Outbound();
    EXPECT_TRUE(reply.written) << to.user() << " sent no reply to move " << counter;
    CheckMessage(reply, counter);
    return reply;
  }

  // The lead lines travel unchanged; the board holds both sides' men and no king.
  void CheckMessage(const Reply& reply, int counter) const {
    ASSERT_EQ(reply.lines.size(), 148u);
    EXPECT_EQ(reply.lines[0], GetParam().text);
    EXPECT_EQ(reply.lines[1], GetParam().sender);
    EXPECT_EQ(reply.lines[4], std::to_string(counter));
    EXPECT_EQ(reply.lines[5], "P");
    EXPECT_EQ(reply.lines[13], "PLAY=2");
    EXPECT_EQ(reply.lines[18].substr(0, 5), "GAME=");
    EXPECT_EQ(reply.lines[82].substr(0, 6), "KINGS=");
    std::string board, kings;
    for (int i = 18; i < 82; ++i) board += reply.lines[i].back();
    for (int i = 82; i < 146; ++i) kings += reply.lines[i].back();
    EXPECT_GE(std::count(board.begin(), board.end(), '1'), 11) << board;
    EXPECT_GE(std::count(board.begin(), board.end(), '2'), 11) << board;
    EXPECT_EQ(kings.find_first_of("12"), std::string::npos) << kings;
  }

  MailStation alpha_;
  MailStation bravo_;
};

TEST_P(RequestTexts, LeaveEveryMessageOfTheGameReadable) {
  const RunResult first = alpha_.Play(InboundRecord("NEW GAME", GetParam().sender, GetParam().text),
                                      "<Enter><Enter><Space>G3F4<Space>N");
  ASSERT_EQ(first.status, 0) << first.err;
  CheckMessage(alpha_.Outbound(), 1);
  const std::string gameId = alpha_.Outbound().lines.at(3);

  const Reply second = Forward(alpha_, bravo_, "D6E5", 2);
  EXPECT_EQ(second.lines.at(3), gameId);
  EXPECT_EQ(second.lines.at(7), "BRAVO");
  // ALPHA's capture: the board ALPHA restored from BRAVO's message is the real one.
  const Reply third = Forward(bravo_, alpha_, "F4D6", 3);
  EXPECT_EQ(third.lines.at(146), "LASTMOVE=5634");
}

INSTANTIATE_TEST_SUITE_P(
    LeadLines, RequestTexts,
    ::testing::Values(RequestCase{"TextStartingWithMess", "MESSAGE FROM LEAGUE", "LEAGUE"},
                      RequestCase{"SenderStartingWithMess", "ROUND ONE", "MESSENGER"},
                      RequestCase{"TextWithTheBoardKey", "NEW GAME=3", "LEAGUE"},
                      RequestCase{"SenderWithTheKingKey", "ROUND ONE", "KINGS=1 ONLY"},
                      RequestCase{"BothWithKeys", "MESSAGE PLAY=2 GAME=1", "MESSENGER KINGS=2"}),
    [](const auto& info) { return info.param.name; });

// A peer may send any date and identifier lines; they never decide how the message reads.
TEST(RequestTexts, ADateAndIdentifierHoldingKeysAreKeptAndPassedOver) {
  MailStation alpha("ALPHA"), bravo("BRAVO");
  alpha.SetUp({"BRAVO"});
  bravo.SetUp({"ALPHA"});
  ASSERT_EQ(
      alpha.Play(InboundRecord("NEW GAME", "LEAGUE", "GAME 9"), "<Enter><Enter><Space>G3F4<Space>N")
          .status,
      0);
  std::vector<std::string> lines = alpha.Outbound().lines;
  lines[2] = "PLAY=2";
  lines[3] = "MESS=1 LASTMOVE=5454";
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? ":" : "") + lines[i];
  const RunResult run = bravo.Play(InboundRecord("GAME MESSAGE", "ALPHA", text), TurnKeys("D6E5"));
  ASSERT_EQ(run.status, 0) << run.err;
  const Reply reply = bravo.Outbound();
  ASSERT_TRUE(reply.written);
  ASSERT_EQ(reply.lines.size(), 148u);
  EXPECT_EQ(reply.lines[2], "PLAY=2");
  EXPECT_EQ(reply.lines[3], "MESS=1 LASTMOVE=5454");
  EXPECT_EQ(reply.lines[4], "2");
  EXPECT_EQ(reply.lines[14], "ALPHA");
  EXPECT_EQ(reply.lines[16], "BRAVO");
}

}  // namespace
}  // namespace keth::e2e
