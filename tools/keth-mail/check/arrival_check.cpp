// Checking a received message: the travelling form first (the text as sent, one game in
// headers and text, a length the game takes), then the move check of the rules.
#include "check/arrival_check.h"

#include "check/move_check.h"
#include "exchange/message_grammar.h"
#include "message/message_body.h"

namespace keth::mail {

ArrivalVerdict CheckArrival(const std::optional<std::string>& lastSent,
                            const ParsedMessage& message, const std::string& localUser) {
  ArrivalVerdict verdict;
  if (!message.damage.empty()) verdict.problems.push_back(message.damage);
  const std::string& text = message.envelope.gameText;
  if (text.size() > static_cast<std::size_t>(kMessageTextWidth)) {
    verdict.problems.push_back("its game text is " + std::to_string(text.size()) +
                               " characters long; the game takes " +
                               std::to_string(kMessageTextWidth) + " at most");
  }
  if (message.gameHeader != GameHeaderOf(text)) {
    verdict.problems.push_back("its headers name the game " + Printable(message.gameHeader) +
                               ", its game text the game " + GameHeaderOf(text));
  }
  const MoveCheckResult check = CheckReceivedMove(lastSent, text, localUser);
  for (const std::string& problem : check.problems) verdict.problems.push_back(problem);
  verdict.noLegalMove = check.noLegalMoveNotice;
  return verdict;
}

}  // namespace keth::mail
