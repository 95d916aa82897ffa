// Key scripts: the text files that type keys for a run, with directives for pictures,
// type-ahead and waiting. Parsed once at start-up into a list of items.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace keth {

struct ScriptItem {
  enum class Kind { Key, Shot, Ahead, Wait };
  Kind kind = Kind::Key;
  std::string text;       // Key: the key text as ReadKey returns it; Shot: the picture's path
  long milliseconds = 0;  // Wait
  bool operator==(const ScriptItem&) const = default;
};

struct ScriptError {
  int line = 0;    // from 1
  int column = 0;  // from 1, in bytes of the line
  std::string message;
};

struct KeyScript {
  std::vector<ScriptItem> items;
  std::optional<ScriptError> error;  // set when the text is not a valid script
};

// Parses a script. Line ends are ignored; "<name>" is a named key or a directive, in any
// case. The first fault stops the parse and is reported with its position.
KeyScript ParseKeyScript(const std::string& text);

// "line L, column C: message".
std::string DescribeScriptError(const ScriptError& error);

}  // namespace keth
