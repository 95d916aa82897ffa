// Fuzz target: the mail messages keth-mail receives from its transports. A received text
// is read into an envelope, or refused saying why; and every envelope keth-mail composes
// (any names, addresses and game text) is 7-bit in lines of at most 76 characters and
// reads back to its own game text, byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "message/envelope.h"
#include "message/game_block.h"

namespace keth::fuzz {
namespace {

void CheckComposed(const mail::Envelope& envelope) {
  const std::string message = mail::ComposeMessage(envelope);
  if (std::getenv("KETH_FUZZ_TRACE") != nullptr)  // the message, for making seeds
    std::fwrite(message.data(), 1, message.size(), stderr);
  std::size_t start = 0;
  while (start < message.size()) {
    const std::size_t end = message.find('\n', start);
    Check(end != std::string::npos, "every line of a composed message ends");
    Check(end - start <= mail::kBlockLineWidth, "a composed line has at most 76 characters");
    for (std::size_t i = start; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(message[i]);
      Check(c >= 32 && c < 127, "a composed message is printable 7-bit text");
    }
    start = end + 1;
  }
  const mail::ParsedMessage back = mail::ParseMessage(message);
  if (!back.ok()) std::fprintf(stderr, "%s\n", back.error.c_str());
  Check(back.ok(), "a composed message can be read");
  Check(back.damage.empty(), "a composed message arrives undamaged");
  Check(back.envelope.gameText == envelope.gameText, "the game text reads back exactly");
}

}  // namespace
}  // namespace keth::fuzz

void keth::fuzz::FuzzOne(Input& in) {
  if (in.Choice(2) == 0) {
    const mail::ParsedMessage parsed = mail::ParseMessage(in.Rest());
    if (parsed.ok()) {
      Check(!parsed.envelope.messageId.empty(), "a game message read has its identifier");
      if (parsed.damage.empty()) CheckComposed(parsed.envelope);
    }
    return;
  }
  mail::Envelope envelope;
  envelope.from = {in.Text(30), in.Text(40)};
  envelope.to = {in.Text(30), in.Text(40)};
  envelope.date = in.Text(40);
  envelope.messageId = "<" + in.Text(60) + ">";
  envelope.inReplyTo = in.Text(60);
  envelope.gameText = in.Rest().substr(0, 1500);
  CheckComposed(envelope);
}
