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

// check --notify [--wait MINUTES]: a check (under the lock), then a desktop notice for
// every message that came; the notices' actions start keth-mail play for as long as a
// notice is shown, at most the minutes of --wait.
int CheckAndNotify(MailContext& context, const std::vector<std::string>& args);
inline constexpr int kNoticeWaitMinutes = 30;

// watch [--every MINUTES]: a check every few minutes with notices as above, until stopped.
int WatchStation(MailContext& context, const std::vector<std::string>& args);
inline constexpr int kWatchEveryMinutes = 5;

}  // namespace keth::mail
