// The commands that tidy what the station keeps: the messages refused on arrival, listed
// and removed, and games taken off the list into the attic (never deleted).
#pragma once

#include <string>
#include <vector>

#include "store/mail_context.h"

namespace keth::mail {

// keth-mail rejected [remove NAME...|--all]; returns the exit status.
int RejectedCommand(MailContext& context, const std::vector<std::string>& args);

// keth-mail forget GAME; returns the exit status.
int ForgetGame(MailContext& context, const std::vector<std::string>& args);

}  // namespace keth::mail
