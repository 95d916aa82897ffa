// The emulated PC the game runs on: two 640 x 350 screen pages with a 25 x 80 text grid,
// the keyboard buffer, the speaker queue and music state, record and image files on the
// DOS drive, the command line and the clock. Game code reaches the world only through it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/key_stand_in.h"
#include "machine/record_file.h"
#include "machine/sound_queue.h"
#include "machine/wait_hint.h"

namespace keth {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 14;

using Page = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// A rectangle of a page: columns left..right and rows top..bottom, all included.
struct PageArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PageArea&) const = default;
};

inline constexpr PageArea kWholePage{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// Where on page 0 drawing has changed pixels since the host last asked: the smallest
// rectangle around all such pixels.
class ChangedArea {
 public:
  // Pixels x1..x2 of row y changed (x1 <= x2).
  void Add(int y, int x1, int x2) {
    area_.left = x1 < area_.left ? x1 : area_.left;
    area_.right = x2 > area_.right ? x2 : area_.right;
    area_.top = y < area_.top ? y : area_.top;
    area_.bottom = y > area_.bottom ? y : area_.bottom;
  }
  // The rectangle, and the record starts afresh; nothing when no pixel changed.
  std::optional<PageArea> Take() {
    if (Empty()) return std::nullopt;
    const PageArea area = area_;
    area_ = kNothing;
    return area;
  }
  bool Empty() const { return area_.bottom < area_.top; }

 private:
  // Empty, and any pixel added makes it that pixel.
  static constexpr PageArea kNothing{kScreenWidth, kScreenHeight, -1, -1};
  PageArea area_ = kNothing;
};

// The music-string state that persists from one PlayTune call to the next.
struct MusicState {
  enum class Articulation { Normal, Legato, Staccato };
  int tempo = 120;  // quarter notes per minute, 32..255
  int octave = 4;   // 0..6
  int length = 4;   // default note length, 1/n of a whole note, 1..64
  Articulation articulation = Articulation::Normal;
  bool background = false;  // "MB" switches it on
};

class Machine {
 public:
  // `driveRoot` is the host folder that stands for the DOS drive; `commandLine` is the
  // text typed after the program name, as typed.
  Machine(Host& host, std::filesystem::path driveRoot, std::string commandLine);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- Display. All drawing and text go to page 0. ----
  void SetGraphicsMode();
  void ClearScreen();
  void SetTextColour(int foreground, int background = 0);
  void MoveTextCursor(int row, int column);
  void PrintText(const std::string& text, bool lineEnd = true);
  void DrawLine(int x1, int y1, int x2, int y2, int colour);
  void DrawBox(int x1, int y1, int x2, int y2, int colour);
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  void DrawCircle(int x, int y, int radius, int colour);
  void FloodFill(int x, int y, int fillColour, int borderColour);
  // `block` holds an ImageBlock (width, height, planes); bytes after it are ignored.
  void PutImage(int x, int y, std::span<const std::uint8_t> block);
  // The ImageBlock of the rectangle of page 0 with opposite corners (x1, y1) and (x2, y2),
  // both included; PutImage at its top-left corner puts it back. "Illegal function call"
  // when the rectangle is not wholly on the screen.
  std::vector<std::uint8_t> GetImage(int x1, int y1, int x2, int y2) const;
  void CopyPage(int from, int to);

  // Screen state for hosts and tests.
  const Page& page(int number) const { return pages_[number & 1]; }
  int Pixel(int x, int y) const;  // page 0; -1 off the screen
  int textRow() const { return textRow_; }
  int textColumn() const { return textColumn_; }
  int textColour() const { return textColour_; }
  // Grows with every drawing call on page 0, whether or not it changed a pixel.
  std::uint64_t screenVersion() const { return screenVersion_; }
  // Where pixels changed since the last call (drawing that leaves every pixel as it was,
  // such as a cursor box drawn again on every pass, records nothing), so that a host
  // repaints only what a person could see change.
  std::optional<PageArea> TakeChangedArea() { return changed_.Take(); }
  bool HasChanges() const { return !changed_.Empty(); }

  // ---- Keyboard. ----
  // "" when no key waits (the host is then given one Idle step), else the key's text:
  // one character, or NUL followed by the scan code. A key that has reached the host
  // before the call counts as waiting (Host::DeliverArrivedKeys).
  std::string ReadKey() { return ReadKey(WaitHint{}); }
  // The same, noting for the host what the program waits for (see WaitHint); the note
  // changes nothing else.
  std::string ReadKey(const WaitHint& hint);
  void PushKey(std::string key);  // host side: a key was typed
  std::size_t keysWaiting() const { return keys_.size(); }
  // The note of the ReadKey running now, or of the last one. Its serial number grows
  // whenever a ReadKey brings a different note, so that a host can tell a wait that goes
  // on from one that has just begun.
  const WaitHint& waitHint() const { return hint_; }
  std::uint64_t waitHintSerial() const { return hintSerial_; }
  // Someone who types instead of the person while it has something to type (see
  // KeyStandIn); nullptr: the keyboard alone. The stand-in must outlive its use.
  void SetKeyStandIn(KeyStandIn* standIn) { standIn_ = standIn; }
  // True while the stand-in is at work: the empty ReadKey running now waits for it, not
  // for a person, so a host neither types script keys nor sleeps until an event.
  bool StandInBusy() const { return standInBusy_; }

  // ---- Speaker. ----
  void Beep();
  void PlayTune(const std::string& music);  // music string; "Illegal function call" when faulty
  SoundQueue& soundQueue() { return sound_; }
  MusicState& musicState() { return music_; }

  // ---- Files on the DOS drive. ----
  // Reads an image file's data into `block`, whose size is the block's capacity in bytes.
  void LoadImageFile(const std::string& dosPath, std::vector<std::uint8_t>& block);
  // Opens for reading and writing, or for reading only where the drive or the file
  // refuses writing; a write is then refused when it is attempted (see RecordFile).
  void OpenRecordFile(const std::string& dosPath, int fileNumber, int recordLength);
  // Fills `block` (its size is the block's length) from record n; past the end: zeros.
  void ReadRecord(long recordNumber, std::string& block);
  // Writes the block whole, or leaves the file as it was and stops with "Disk full".
  void WriteRecord(long recordNumber, const std::string& block);
  std::uint32_t FileLength(int fileNumber) const;
  void CloseAllFiles();
  // The host path a DOS path names inside the drive folder: "\KETH\X", "C:\ART\B.001",
  // "B.001" (from the drive's root); components matched case-insensitively; never
  // outside the folder. `forCreate`: the last component may be missing.
  std::filesystem::path ResolvePath(const std::string& dosPath, bool forCreate) const;
  const std::filesystem::path& driveRoot() const { return driveRoot_; }
  // True when the DOS path names a regular file inside the drive folder.
  bool FileExists(const std::string& dosPath) const;
  // The host calls record files go through from the next OpenRecordFile on; tests hand
  // in calls that fail. `calls` must outlive the machine's use of it.
  void UseFileCalls(FileCalls& calls) { fileCalls_ = &calls; }

  // ---- The program's surroundings. ----
  std::string CommandLine() const;
  // Stops the sound, closes the files and throws ProgramEnd.
  [[noreturn]] void EndProgram();
  std::string DateText() const;  // "MM-DD-YYYY"
  std::string TimeText() const;  // "HH:MM:SS"
  double SecondsSinceMidnight() const;
  void SeedRandom(double seed);
  double RandomFraction();

  Host& host() { return host_; }

 private:
  void Touch() { ++screenVersion_; }
  void PutGlyph(unsigned char character);
  void EnqueueSound(const Sound& sound);  // waits (host Pause) while the queue is full
  void NextTextLine();                    // cursor to column 1 of the next row
  void CheckRecordAccess(long recordNumber, std::size_t bytes) const;
  void CheckFileNumber(int fileNumber) const;

  Host& host_;
  std::filesystem::path driveRoot_;
  std::string commandLine_;

  std::array<Page, 2> pages_{};
  int textRow_ = 1;
  int textColumn_ = 1;
  int textColour_ = 15;
  std::uint64_t screenVersion_ = 0;
  ChangedArea changed_;

  std::deque<std::string> keys_;
  WaitHint hint_;
  std::uint64_t hintSerial_ = 0;
  KeyStandIn* standIn_ = nullptr;
  bool standInBusy_ = false;

  SoundQueue sound_;
  MusicState music_;

  FileCalls* fileCalls_ = &HostFileCalls();
  std::optional<RecordFile> file_;  // the one open record file, file number 1
  int recordLength_ = 0;
  int fileNumber_ = 0;  // 0 while no file is open

  std::mt19937_64 random_{0};
};

}  // namespace keth
