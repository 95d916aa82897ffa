// The value checks of the station tools and the look-ups of configuration records they
// share: what keth-cfg refuses, keth-mail refuses with the same words.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "players/config_records.h"

namespace keth::cfg {

// A refused value or command: the message says what is wrong.
struct Refusal {
  std::string message;
};

std::string Quoted(const std::string& text);

// Printable ASCII only: the files hold single-byte text and the game draws it as such.
void CheckPrintable(const std::string& what, const std::string& text);
void CheckWidth(const std::string& what, const std::string& text, std::size_t width);

// A player name: not empty, no leading blank, printable, at most 25 characters and no
// ":" (names travel in every game message, whose lines ":" separates). Returns it
// without trailing blanks; throws Refusal.
std::string CheckedName(const std::string& what, const std::string& text);

// A file base name of at most `width` characters without a blank, ".", ":", "\" or "/".
std::string CheckedBaseName(const std::string& what, const std::string& text, std::size_t width,
                            bool emptyAllowed);

// Printable text of at most `width` characters.
std::string CheckedText(const std::string& what, const std::string& text, std::size_t width);

// ---- configuration records (each 80 bytes, index 0 is record 1) ----

// Read a window at a time, so that memory stays small however long the file is.
using Records = ConfigRecords;

char StatusOf(const std::string& record);
// Bytes 2-26 without trailing blanks: the name of a player or portrait record.
std::string NameOf(const std::string& record);

// The number (from 1) of the first record for which `pick` holds; 0 when none.
long FirstRecord(const Records& records, const std::function<bool(const std::string&)>& pick);
// The number of the last record of `kind`; 0 when none.
long LastRecord(const Records& records, char kind);
// The valid player record of `name`; 0 when none.
long ValidPlayer(const Records& records, const std::string& name);
// The BBS record ("E" or "T") of `name` in use; 0 when none.
long BbsInUse(const Records& records, const std::string& name);

}  // namespace keth::cfg
