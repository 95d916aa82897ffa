// Setting up a station for keth-mail: transports (each also a BBS record of the game's
// configuration file, so that a new game can be sent by it), the address book and the
// artwork prefix; every value checked before anything is written.
#pragma once

#include <string>
#include <vector>

#include "store/mail_context.h"

namespace keth::mail {

// "transport ...", "address ..." and "artwork ...": the arguments after the drive
// option. Throws cfg::Refusal for a refused command or value (nothing written).
void RunTransportCommand(MailContext& context, const std::vector<std::string>& args);
void RunAddressCommand(MailContext& context, const std::vector<std::string>& args);
void RunArtworkCommand(MailContext& context, const std::vector<std::string>& args);

// The game's command line for this station: the artwork prefix of the settings, else
// "C:\" when the board pictures lie in the drive's root. Throws cfg::Refusal when the
// board picture is not where the prefix says.
std::string ArtworkPrefix(MailContext& context);

}  // namespace keth::mail
