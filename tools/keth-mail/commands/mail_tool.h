// keth-mail as a whole: the options before the command, the station, the lock, the
// command, and the exit status that says how it went.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace keth::mail {

// Runs keth-mail with the arguments after the program name. Returns the exit status
// (kExitDone ... kExitBusy of mail_context.h).
int RunMailTool(std::vector<std::string> args, std::ostream& out, std::ostream& err);

// The text of --help.
std::string MailUsageText();

// The names of the commands, as the command line takes them.
std::vector<std::string> MailCommandNames();

}  // namespace keth::mail
