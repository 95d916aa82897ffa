// Fuzz target: a whole run by mail of the game, from start-up to its end, on a station
// whose configuration, inbound record and typed keys come from the fuzzer. Whatever the
// run does, the outbound file holds a whole record or nothing, the inbound file changes
// only in its new-game fields, and the configuration only by whole player records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "exchange/exchange_records.h"
#include "exchange/message_grammar.h"
#include "flow/startup.h"
#include "flow/step.h"
#include "fuzz_support.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "players/config_file.h"
#include "players/config_records.h"

namespace keth::fuzz {
namespace {

// Plays one run of the game on a station built from the fuzzer's bytes, then judges it by the
// files it leaves behind. The input is split into flags, keys, extra configuration, a sender and a
// message text; the files are written and the keys queued before the run starts. The configuration
// and inbound record are also kept in memory as the baseline for the later checks. The drive is
// shared by all inputs, so each one first rewrites or removes these three files.
constexpr const char* kIn = "KETH/KETH-IN.DAT";
constexpr const char* kOut = "KETH/KETH-OUT.DAT";
constexpr const char* kConfig = "KETH/KETH-CFG.DAT";

// The test artwork, written once for the process: strips under "ART\", glyphs, portraits.
void WriteArtwork() {
  // The static's initialiser runs on the first call only; the files then stay on the drive for
  // later inputs.
  static const bool written = [] {
    const Drive& drive = Drive::Get();
    for (const auto& [name, picture] : {std::pair{"BOARD", e2e::TestBoardPicture()},
                                        std::pair{"BUBBLE", e2e::TestBubblePicture()}}) {
      for (int k = 1; k <= 4; ++k)
        drive.Write(std::string("ART/") + name + ".00" + std::to_string(k),
                    e2e::ImageFileBytes(e2e::Strip(picture, k)));
    }
    const std::vector<std::uint8_t> glyphs = MakeImageFile(e2e::TestGlyphSheet());
    drive.Write("KETH/CHARS.SET", std::string(glyphs.begin(), glyphs.end()));
    drive.Write("NPH.FCE", e2e::ImageFileBytes(e2e::TestPortraitNph()));
    drive.Write("NPY.FCE", e2e::ImageFileBytes(e2e::TestPortraitNpy()));
    return true;
  }();
  (void)written;
}

// A key for each byte: the keys the game reacts to most often, else a printable one.
std::string KeyOf(std::uint8_t byte) {
  // Repeated entries give a key more weight: byte values 0, 1 and 2 all press Enter.
  static const std::vector<std::string> keys = {"\r",
                                                "\r",
                                                "\r",
                                                " ",
                                                " ",
                                                "Y",
                                                "N",
                                                "y",
                                                "n",
                                                "\b",
                                                "\x1b",
                                                test::ScriptedHost::Extended(72),
                                                test::ScriptedHost::Extended(80),
                                                test::ScriptedHost::Extended(75),
                                                test::ScriptedHost::Extended(77),
                                                test::ScriptedHost::Extended(73),
                                                test::ScriptedHost::Extended(81),
                                                test::ScriptedHost::Extended(71),
                                                test::ScriptedHost::Extended(79),
                                                test::ScriptedHost::Extended(82),
                                                test::ScriptedHost::Extended(83),
                                                test::ScriptedHost::Extended(59),
                                                test::ScriptedHost::Extended(60)};
  if (byte < keys.size()) return keys[byte];
  // Bytes past the table wrap round the 95 characters from 32 to 126: with 23 keys in the table,
  // byte 56 gives 32 + 33, the letter A.
  return std::string(1, static_cast<char>(32 + (byte - keys.size()) % 95));
}

// The fuzzer's bytes go in last, after the well-formed records, so whatever their length they
// cannot shift those off their record boundaries.
std::string Station(bool soundOn, const std::string& extra) {
  std::string config = SoundRecord(soundOn ? "ON" : "OFF") + LocalUserRecord("BRAVO");
  for (const char* player : {"ALPHA", "CHARLIE"}) {
    std::string record = std::string("RN") + player;
    record.resize(kConfigRecordLength, ' ');
    config += record;
  }
  BbsFields bbs;
  bbs.name = "HOMEBBS";
  bbs.format = "QWK";
  bbs.cColumn = "123";
  return config + BbsRecord(bbs) + extra;
}

// Starts from a full-length blank record, so fields not stored here, such as the C column, hold
// blanks. The file is already one record long, which CheckInbound relies on when it demands an
// unchanged length.
std::string InRecord(bool newGame, const std::string& sender, const std::string& text) {
  std::string record(kInRecordLength, ' ');
  StoreField(record, {0, 12}, "OLDPACK.QWK");
  StoreField(record, kMessageKind, newGame ? "NEW GAME" : "GAME MESSAGE");
  StoreField(record, kSenderName, sender);
  StoreField(record, kInMessageText, text);
  return record;
}

// The program's end and used-up keys are both normal ends, so the file checks also apply to a run
// abandoned halfway. A platform stop passes only with one of three texts.
void RunGame(FuzzGame& g) {
  try {
    RunSteps(g.game, {StartUp});
  } catch (const ProgramEnd&) {
  } catch (const test::ScriptedHost::KeysEnded&) {
  } catch (const PlatformError& e) {
    // A portrait named by the configuration may be missing; nothing else may stop a run.
    Check(e.text() == std::string(kFileNotFound) || e.text() == std::string(kPathNotFound) ||
              e.text() == "Bad file name",
          "a run by mail stops only for a missing portrait");
  }
}

// No outbound file is a valid outcome, because a run may end before it replies; a file that exists
// must be complete.
void CheckOutbound() {
  const bool trace = std::getenv("KETH_FUZZ_TRACE") != nullptr;  // to see what seeds reach
  if (!Drive::Get().Exists(kOut)) {
    if (trace) std::fprintf(stderr, "no reply\n");
    return;
  }
  const std::string out = Drive::Get().Read(kOut);
  if (trace) std::fprintf(stderr, "reply with status %c\n", out.empty() ? '-' : out.back());
  // Has to come before the status is read, since a short file has no byte at that offset.
  Check(out.size() == static_cast<std::size_t>(kOutRecordLength), "the reply is one record");
  const char status = out[kReplyStatus.offset];
  Check(status == 'P' || status == 'R' || status == 'C', "the reply's status is P, R or C");
  if (status == 'C') {
    Check(out == std::string(1525, ' ') + "C", "a cancel record is blanks and C");
    return;
  }
  // The field's trailing blanks are trimmed first, so that STOP comes last; the size test keeps
  // the subtraction from wrapping below zero.
  const std::string text = TrimRight(FieldText(out, kOutMessageText));
  Check(text.size() >= 5 && text.compare(text.size() - 5, 5, ":STOP") == 0,
        "a reply ends with its STOP line");
}

// Only a new game may touch the file, and then just bytes 0 to 11 and 1673 to 1675; otherwise it
// must stay identical.
void CheckInbound(const std::string& before, bool newGame) {
  const std::string after = Drive::Get().Read(kIn);
  Check(after.size() == before.size(), "the inbound file keeps its length");
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool field = newGame && (i < 12 || (i >= 1673 && i < 1676));
    if (!field) Check(after[i] == before[i], "the inbound file changes only in its fields");
  }
}

// Every record of the configuration that changed is a whole player record.
void CheckConfig(std::string before) {
  const std::string after = Drive::Get().Read(kConfig);
  Check(after.size() >= before.size(), "the configuration never shrinks");
  // Lengthening the copy means an appended record is compared with NULs, counts as changed and has
  // to pass the checks below.
  before.resize(after.size(), '\0');
  for (std::size_t start = 0; start < after.size(); start += kConfigRecordLength) {
    const std::string now = after.substr(start, kConfigRecordLength);
    // The fuzzer's extra bytes may form odd records or a short last one; these are acceptable as
    // long as the game leaves them as they were.
    if (now == before.substr(start, kConfigRecordLength)) continue;
    Check(now.size() == static_cast<std::size_t>(kConfigRecordLength), "a written record is whole");
    Check(now[0] == 'R' && (now[1] == 'N' || now[1] == 'Y'), "only player records are written");
    Check(now.find_first_not_of(' ', 27) == std::string::npos, "a player record ends in blanks");
  }
}

}  // namespace
}  // namespace keth::fuzz

void keth::fuzz::FuzzOne(Input& in) {
  // Bit 0 makes the message a new game and bit 1 turns the sound on, so a value of 3 does both.
  const std::uint8_t flags = in.Byte();
  const bool newGame = (flags & 1) != 0;
  const std::string keys = in.Text(80);
  const std::string extra = in.Text(255);
  const std::string sender = in.Text(25);
  const std::string text = in.Rest().substr(0, kMessageTextWidth);
  WriteArtwork();
  const std::string config = Station((flags & 2) != 0, extra);
  const std::string inbound = InRecord(newGame, sender, text);
  Drive::Get().Write(kConfig, config);
  Drive::Get().Write(kIn, inbound);
  // Without this, a reply left by an earlier input would be checked as though this run had written
  // it.
  Drive::Get().Remove(kOut);
  FuzzGame g("C:\\ART\\");
  for (char c : keys) g.host.Key(KeyOf(static_cast<std::uint8_t>(c)));
  RunGame(g);
  CheckOutbound();
  CheckInbound(inbound, newGame);
  CheckConfig(config);
}
