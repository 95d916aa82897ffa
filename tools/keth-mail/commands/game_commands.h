// The commands of play: a new game, collecting and listing, playing the move that waits,
// sending the outbox, and showing and exporting a game. Each returns its exit status.
#pragma once

#include <string>
#include <vector>

#include "store/mail_context.h"

namespace keth::mail {

int NewGame(MailContext& context);
int CheckMail(MailContext& context);
int PlayGame(MailContext& context, const std::vector<std::string>& args);
int SendOutbox(MailContext& context);
int ListGames(MailContext& context);
int ShowGame(MailContext& context, const std::vector<std::string>& args);
int ExportGames(MailContext& context, const std::vector<std::string>& args);

// Sends the last message this station sent in a game once more, byte for byte.
int ResendGame(MailContext& context, const std::vector<std::string>& args);

}  // namespace keth::mail
