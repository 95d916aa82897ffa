// Splitting a mail text or a server's answer into its lines, CRLF or LF ended.
#include "transport/mail_text_lines.h"

#include <sstream>

namespace keth::mail {

std::vector<std::string> MailTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace keth::mail
