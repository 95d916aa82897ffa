// Reads music strings into tones and silences: settings, notes with accidentals, lengths
// and dots, the pitch table and the articulation that splits a note into tone and silence.
#include "machine/music_string.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "machine/platform_error.h"
#include "machine/texts.h"

namespace keth {

namespace {

// Octave 6, C up to B; lower octaves halve these.
constexpr std::array<int, 12> kTopOctave = {4186, 4435, 4699, 4978, 5274, 5588,
                                            5920, 6272, 6645, 7040, 7459, 7902};
constexpr int kTopOctaveNumber = 6;
// Seven octaves, 0 to 6, of twelve semitones each: 7 * 12 = 84.
constexpr int kHighestNote = 84;
// Digits beyond this cannot make any value in range; stops the number from overflowing.
constexpr long kNumberCeiling = 1000000;

[[noreturn]] void Fault() {
  throw PlatformError(kIllegalFunctionCall);
}

// Semitone of a note letter above C; -1 when the character is not a note letter.
int LetterSemitone(char letter) {
  switch (letter) {
    case 'C':
      return 0;
    case 'D':
      return 2;
    case 'E':
      return 4;
    case 'F':
      return 5;
    case 'G':
      return 7;
    case 'A':
      return 9;
    case 'B':
      return 11;
    default:
      return -1;
  }
}

// A single cursor, position_, runs through the text while tune_ collects the sounds and carries
// the running state. Settings change tune_.state at once, so they affect only what is read after
// them.
class MusicReader {
 public:
  MusicReader(const std::string& music, const MusicState& state) : text_(music) {
    tune_.state = state;
  }

  Tune Read() {
    while (position_ < text_.size()) ReadElement();
    // tune_ is a member, so it would be copied without the explicit move. The move empties it, so
    // a reader serves for one Read.
    return std::move(tune_);
  }

 private:
  // Past the end this gives '\0', which is no digit, dot, sign or letter, so a missing argument
  // ends in Fault without separate end checks.
  char Peek() const {
    if (position_ >= text_.size()) return '\0';
    return CapitalLetter(text_[position_]);
  }
  // The position advances even at the end of the text; Peek's >= comparison allows for that.
  char Take() {
    const char c = Peek();
    ++position_;
    return c;
  }

  std::optional<long> ReadNumber() {
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) return std::nullopt;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      // Capping at every digit keeps the product within a 32-bit long: at most 1000000 * 10 + 9. A
      // capped value still fails each range check.
      value = std::min(value * 10 + (Take() - '0'), kNumberCeiling);
    }
    return value;
  }
  long RequiredNumber(long low, long high) {
    const std::optional<long> value = ReadNumber();
    if (!value || *value < low || *value > high) Fault();
    return *value;
  }
  int ReadDots() {
    int dots = 0;
    while (Peek() == '.') {
      Take();
      ++dots;
    }
    return dots;
  }

  void ReadElement() {
    const char c = Take();
    MusicState& state = tune_.state;
    switch (c) {
      case 'M':
        ReadMode();
        break;
      case 'T':
        state.tempo = static_cast<int>(RequiredNumber(32, 255));
        break;
      case 'O':
        state.octave = static_cast<int>(RequiredNumber(0, kTopOctaveNumber));
        break;
      case 'L':
        state.length = static_cast<int>(RequiredNumber(1, 64));
        break;
      case '>':
        state.octave = std::min(state.octave + 1, kTopOctaveNumber);
        break;
      case '<':
        state.octave = std::max(state.octave - 1, 0);
        break;
      case 'N':
        ReadNoteNumber();
        break;
      case 'P':
        ReadPause();
        break;
      default:
        // Blanks and other unknown characters also land here and fault, as they have no semitone.
        ReadNote(c);
        break;
    }
  }

  void ReadMode() {
    MusicState& state = tune_.state;
    switch (Take()) {
      case 'B':
        state.background = true;
        break;
      case 'F':
        state.background = false;
        break;
      case 'N':
        state.articulation = MusicState::Articulation::Normal;
        break;
      case 'L':
        state.articulation = MusicState::Articulation::Legato;
        break;
      case 'S':
        state.articulation = MusicState::Articulation::Staccato;
        break;
      default:
        Fault();
    }
  }

  void ReadNote(char letter) {
    int semitone = LetterSemitone(letter);
    if (semitone < 0) Fault();
    // The refused letters include the two that would leave the octave: B raised would be semitone
    // 12 and C lowered -1, both outside the pitch table.
    if (Peek() == '+' || Peek() == '#') {
      Take();
      if (letter == 'B' || letter == 'E') Fault();
      ++semitone;
    } else if (Peek() == '-') {
      Take();
      if (letter == 'C' || letter == 'F') Fault();
      --semitone;
    }
    const std::optional<long> length = ReadNumber();
    if (length && (*length < 1 || *length > 64)) Fault();
    const int dots = ReadDots();
    // The length given with a note is not stored in the state, so the next note uses the default
    // again. At tempo 120, "C8." lasts 0.25 + 0.125 = 0.375 seconds.
    const MusicState& state = tune_.state;
    AddNote(NoteFrequency(state.octave, semitone),
            NoteSeconds(state.tempo, length ? static_cast<int>(*length) : state.length, dots));
  }

  void ReadNoteNumber() {
    const long number = RequiredNumber(0, kHighestNote);
    const int dots = ReadDots();
    const double seconds = NoteSeconds(tune_.state.tempo, tune_.state.length, dots);
    if (number == 0) {
      AddSound({Sound::Kind::Rest, 0.0, seconds});
      return;
    }
    // Note 0 has been handled as a silence, so the index starts at 0. Note 37 gives index 36:
    // octave 3, semitone 0.
    const int index = static_cast<int>(number) - 1;
    AddNote(NoteFrequency(index / 12, index % 12), seconds);
  }

  void ReadPause() {
    const long length = RequiredNumber(1, 64);
    const int dots = ReadDots();
    AddSound(
        {Sound::Kind::Rest, 0.0, NoteSeconds(tune_.state.tempo, static_cast<int>(length), dots)});
  }

  // A note becomes its tone and, unless legato, the silence after it.
  void AddNote(int hz, double seconds) {
    double toneShare = 7.0 / 8.0;
    if (tune_.state.articulation == MusicState::Articulation::Legato) toneShare = 1.0;
    if (tune_.state.articulation == MusicState::Articulation::Staccato) toneShare = 3.0 / 4.0;
    AddSound({Sound::Kind::Tone, static_cast<double>(hz), seconds * toneShare});
    // Tone and silence together keep the full note length, so articulation never shifts the beat:
    // a normal 0.5 second note is 0.4375 of tone and 0.0625 of silence.
    if (toneShare < 1.0) AddSound({Sound::Kind::Rest, 0.0, seconds * (1.0 - toneShare)});
  }

  // Each sound keeps the mode in force when it was read, so one string can mix background and
  // foreground parts.
  void AddSound(const Sound& sound) { tune_.sounds.push_back({sound, tune_.state.background}); }

  // Only a reference, so the caller's string must outlive the reader.
  const std::string& text_;
  std::size_t position_ = 0;
  Tune tune_;
};

}  // namespace

int NoteFrequency(int octave, int semitone) {
  if (octave < 0 || octave > kTopOctaveNumber || semitone < 0 || semitone > 11) Fault();
  // Each octave below the top halves the pitch: A in octave 2 is 7040 / 16 = 440 Hz. Rounding
  // follows the scaling.
  const double hz =
      std::ldexp(static_cast<double>(kTopOctave[semitone]), octave - kTopOctaveNumber);
  return static_cast<int>(std::lround(hz));
}

double NoteSeconds(int tempo, int length, int dots) {
  if (tempo < 1 || length < 1) Fault();
  // A whole note is four quarters of 60 / tempo seconds, hence 240: tempo 120 and length 4 give
  // 0.5 seconds.
  double seconds = 240.0 / (static_cast<double>(tempo) * length);
  double addition = seconds / 2;
  // Dots bring the total towards twice the plain length. The loop also ends once halving has
  // reached zero, however many dots follow.
  for (int i = 0; i < dots && addition > 0; ++i) {
    seconds += addition;
    addition /= 2;
  }
  return seconds;
}

Tune ParseMusicString(const std::string& music, const MusicState& state) {
  return MusicReader(music, state).Read();
}

}  // namespace keth
