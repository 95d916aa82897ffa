// Fuzz target: a game message received by the mail companion, read with the game's reader,
// and checked against the message the station sent last: the check either finds one move
// or says what is wrong; a game it accepts exports as PDN that its own reader reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "check/move_check.h"
#include "fuzz_support.h"
#include "games/pdn.h"
#include "message/received_message.h"

void keth::fuzz::FuzzOne(Input& in) {
  using namespace keth::mail;
  const std::uint8_t flags = in.Byte();
  const std::size_t sentLength = (in.Byte() << 8 | in.Byte()) % 1501;
  std::optional<std::string> sent;
  if ((flags & 1) != 0) sent = in.Bytes(sentLength);
  const std::string received = in.Rest().substr(0, 1500);
  const std::string local = (flags & 2) != 0 ? "BRAVO" : "ALPHA";

  const MessageFacts facts = ReadMessageFacts(received);
  const int seat = SeatOf(facts, local);
  Check(seat >= 0 && seat <= 2, "a seat is 0, 1 or 2");
  const int sender = SenderSeat(facts);
  Check(sender >= 0 && sender <= 2, "a sender's seat is 0, 1 or 2");
  ReadMessagePosition(received);
  NoLegalMoveNotice(received);

  const MoveCheckResult result = CheckReceivedMove(sent, received, local);
  if (std::getenv("KETH_FUZZ_TRACE") != nullptr) {  // to see what seeds reach
    std::fprintf(
        stderr, "%s\n",
        result.ok ? ("move " + result.move->text).c_str() : result.problems.front().c_str());
  }
  Check(result.ok == result.problems.empty(), "a check passes exactly when nothing is wrong");
  Check(!result.ok || result.move.has_value(), "a passed check names the move");
  if (!result.ok || !sent) return;
  const PdnExport out = ExportGamePdn({{*sent, true, ""}, {received, false, ""}});
  if (!out.ok) return;
  std::string error;
  const std::optional<PdnGame> read = ReadPdn(out.pdn, error);
  Check(read.has_value(), "the PDN the companion writes reads back");
}
