// Mail texts and servers' answers taken line by line: every transport and the envelope
// read them the same way, whether their lines end in "\n" or "\r\n".
#pragma once

#include <string>
#include <vector>

namespace keth::mail {

// The lines of a mail text or a server's answer, each without the "\r" of a CRLF end.
std::vector<std::string> MailTextLines(const std::string& text);

}  // namespace keth::mail
