// The value checks of the station tools and the look-ups of configuration records they
// share, so that both tools refuse the same values with the same messages.
#include "players/config_checks.h"

#include "machine/texts.h"
#include "players/config_records.h"

namespace keth::cfg {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

void CheckPrintable(const std::string& what, const std::string& text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126)
      throw Refusal{what + " " + Quoted(text) + " holds a character that is not printable ASCII"};
  }
}

void CheckWidth(const std::string& what, const std::string& text, std::size_t width) {
  if (text.size() > width) {
    throw Refusal{what + " " + Quoted(text) + " is longer than its field of " +
                  std::to_string(width) + " characters"};
  }
}

std::string CheckedName(const std::string& what, const std::string& text) {
  const std::string name = TrimRight(text);
  if (name.empty()) throw Refusal{what + " is empty"};
  if (name[0] == ' ') throw Refusal{what + " " + Quoted(text) + " starts with a blank"};
  CheckPrintable(what, name);
  CheckWidth(what, name, kConfigNameWidth);
  if (name.find(':') != std::string::npos) {
    throw Refusal{what + " " + Quoted(text) +
                  " holds a \":\", which would break the game messages"};
  }
  return name;
}

std::string CheckedBaseName(const std::string& what, const std::string& text, std::size_t width,
                            bool emptyAllowed) {
  if (text.empty() && emptyAllowed) return text;
  if (text.empty()) throw Refusal{what + " is empty"};
  CheckPrintable(what, text);
  CheckWidth(what, text, width);
  if (text.find_first_of(" .:\\/") != std::string::npos) {
    throw Refusal{what + " " + Quoted(text) +
                  " may not hold a blank, \".\", \":\", \"\\\" or \"/\""};
  }
  return text;
}

std::string CheckedText(const std::string& what, const std::string& text, std::size_t width) {
  CheckPrintable(what, text);
  CheckWidth(what, text, width);
  return text;
}

char StatusOf(const std::string& record) {
  return record.size() > 1 ? record[1] : ' ';
}

std::string NameOf(const std::string& record) {
  return TrimRight(RecordBytes(record, 2, 26));
}

long FirstRecord(const Records& records, const std::function<bool(const std::string&)>& pick) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (pick(records[i])) return static_cast<long>(i) + 1;
  }
  return 0;
}

long LastRecord(const Records& records, char kind) {
  for (std::size_t i = records.size(); i > 0; --i) {
    if (records[i - 1][0] == kind) return static_cast<long>(i);
  }
  return 0;
}

long ValidPlayer(const Records& records, const std::string& name) {
  return FirstRecord(records, [&](const std::string& r) {
    return r[0] == 'R' && StatusOf(r) == 'N' && NameOf(r) == name;
  });
}

long BbsInUse(const Records& records, const std::string& name) {
  return FirstRecord(records, [&](const std::string& r) {
    return (r[0] == 'E' || r[0] == 'T') && StatusOf(r) == 'N' &&
           TrimRight(RecordBytes(r, 2, 9)) == name;
  });
}

}  // namespace keth::cfg
