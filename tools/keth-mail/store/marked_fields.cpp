// Reading the station's marked record files.
#include "store/marked_fields.h"

namespace keth::mail {

// Splits a marked record into fields and message, checking the mark line and the blank line first,
// so `field` is not called at all for a text that is refused.
std::optional<std::string> ReadMarkedFields(
    const std::string& text, std::string_view mark,
    const std::function<void(const std::string& name, const std::string& value)>& field) {
  const std::string markLine = std::string(mark) + "\n";
  if (text.rfind(markLine, 0) != 0) return std::nullopt;
  const std::size_t end = text.find("\n\n");
  if (end == std::string::npos) return std::nullopt;
  std::size_t at = markLine.size();
  // With no fields the blank line directly follows the mark, `at` is already past `end`, and the
  // loop does not run.
  while (at < end) {
    const std::size_t stop = text.find('\n', at);
    const std::string line = text.substr(at, stop - at);
    at = stop + 1;
    const std::size_t colon = line.find(": ");
    field(line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 2));
  }
  return text.substr(end + 2);
}

}  // namespace keth::mail
