// Tests of the music-string reader: pitches, lengths, dots, articulation, settings, the
// end-of-game tune, the state carried between strings and every kind of faulty string.
#include "machine/music_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/platform_error.h"
#include "machine/sound_cues.h"

namespace keth {
namespace {

using Kind = Sound::Kind;

Sound T(double hz, double seconds) {
  return {Kind::Tone, hz, seconds};
}
// A rest carries 0 Hz, and ExpectSounds compares that field as well, so the parser has to give its
// rests a pitch of exactly 0.
Sound R(double seconds) {
  return {Kind::Rest, 0.0, seconds};
}

// Drops the background flag, so the comparisons look at kind, pitch and length alone; the flag is
// checked by the tests that are about the mode.
std::vector<Sound> SoundsOf(const Tune& tune) {
  std::vector<Sound> sounds;
  for (const TuneSound& s : tune.sounds) sounds.push_back(s.sound);
  return sounds;
}

void ExpectSounds(const std::vector<Sound>& actual, const std::vector<Sound>& expected,
                  const std::string& label) {
  // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves only this
  // helper, so a table test goes on to its next case.
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].kind, expected[i].kind) << label << " sound " << i;
    EXPECT_DOUBLE_EQ(actual[i].hz, expected[i].hz) << label << " sound " << i;
    // Lengths get a tolerance because the parser may multiply and divide in another order than the
    // expected expressions; pitches are whole numbers and need none beyond rounding.
    EXPECT_NEAR(actual[i].seconds, expected[i].seconds, 1e-12) << label << " sound " << i;
  }
}

struct SoundCase {
  const char* music;
  std::vector<Sound> expected;
};

// At the initial state: tempo 120, octave 4, length 4 (half a second), normal articulation.
const std::vector<SoundCase> kSoundCases = {
    {"", {}},
    {"L16O2C", {T(262, 7.0 / 64), R(1.0 / 64)}},
    {"O2C", {T(262, 0.4375), R(0.0625)}},
    {"C", {T(1047, 0.4375), R(0.0625)}},  // octave 4 at the start
    {"O2C+", {T(277, 0.4375), R(0.0625)}},
    {"O2C#", {T(277, 0.4375), R(0.0625)}},
    {"O2D-", {T(277, 0.4375), R(0.0625)}},
    {"O2A-", {T(415, 0.4375), R(0.0625)}},
    {"O2E", {T(330, 0.4375), R(0.0625)}},
    {"O2G", {T(392, 0.4375), R(0.0625)}},
    {"O1G", {T(196, 0.4375), R(0.0625)}},
    {"O1A", {T(220, 0.4375), R(0.0625)}},
    {"O6B", {T(7902, 0.4375), R(0.0625)}},
    {"O0C", {T(65, 0.4375), R(0.0625)}},
    {"O0F#", {T(93, 0.4375), R(0.0625)}},  // 92.5 rounds up
    {"O2A8", {T(440, 0.21875), R(0.03125)}},
    {"O2A8.", {T(440, 0.328125), R(0.046875)}},
    {"O2A8..", {T(440, 0.3828125), R(0.0546875)}},
    {"O2A+16", {T(466, 7.0 / 64), R(1.0 / 64)}},
    {"O2A1", {T(440, 1.75), R(0.25)}},
    {"O2A64", {T(440, 7.0 / 256), R(1.0 / 256)}},
    {"L8O2AB", {T(440, 0.21875), R(0.03125), T(494, 0.21875), R(0.03125)}},
    {"L8O2A4B", {T(440, 0.4375), R(0.0625), T(494, 0.21875), R(0.03125)}},
    {"T60O2A", {T(440, 0.875), R(0.125)}},
    {"T255O2A", {T(440, 0.875 * 240.0 / 255 / 4), R(0.125 * 240.0 / 255 / 4)}},
    {"T32O2A", {T(440, 0.875 * 240.0 / 32 / 4), R(0.125 * 240.0 / 32 / 4)}},
    {"MLO2C", {T(262, 0.5)}},
    {"MSO2C", {T(262, 0.375), R(0.125)}},
    {"MLMNO2C", {T(262, 0.4375), R(0.0625)}},
    {"O2>C", {T(523, 0.4375), R(0.0625)}},
    {"O2<C", {T(131, 0.4375), R(0.0625)}},
    {"O6>C", {T(4186, 0.4375), R(0.0625)}},
    {"O0<C", {T(65, 0.4375), R(0.0625)}},
    {"N1", {T(65, 0.4375), R(0.0625)}},
    {"N34", {T(440, 0.4375), R(0.0625)}},
    {"N84", {T(7902, 0.4375), R(0.0625)}},
    {"L8N34.", {T(440, 0.328125), R(0.046875)}},
    {"N0", {R(0.5)}},
    {"P4", {R(0.5)}},
    {"P8.", {R(0.375)}},
    {"O002C", {T(262, 0.4375), R(0.0625)}},
    {"l16o2c", {T(262, 7.0 / 64), R(1.0 / 64)}},
    {"mbo2c#8", {T(277, 0.21875), R(0.03125)}},
    {"MB", {}},
};

TEST(MusicString, StringsGiveTheirSounds) {
  for (const SoundCase& c : kSoundCases) {
    // Each string is parsed from a fresh MusicState, so an octave or length set by one case cannot
    // leak into the next.
    ExpectSounds(SoundsOf(ParseMusicString(c.music, MusicState{})), c.expected, c.music);
  }
}

TEST(MusicString, EndOfGameTuneIsSixteenSixteenthNotes) {
  const Tune tune = ParseMusicString(kEndOfGameTune, MusicState{});
  const std::vector<double> pitches = {262, 262, 262, 262, 330, 440, 392, 330,
                                       262, 196, 196, 196, 196, 262, 220, 262};
  std::vector<Sound> expected;
  for (double hz : pitches) {
    // A sixteenth at tempo 120 lasts 0.125 s, split into 7/64 sounding and 1/64 silent.
    expected.push_back(T(hz, 7.0 / 64));
    expected.push_back(R(1.0 / 64));
  }
  ExpectSounds(SoundsOf(tune), expected, "end-of-game tune");
  double total = 0;
  for (const TuneSound& s : tune.sounds) total += s.sound.seconds;
  // Tones and rests together: 16 notes of 0.125 s.
  EXPECT_NEAR(total, 2.0, 1e-12);
  EXPECT_EQ(tune.sounds.size(), 32u);
  // Tone and rest take one queue entry each, so the 16 notes need 32 places; a longer tune could
  // outgrow the queue.
  EXPECT_LE(tune.sounds.size(), SoundQueue::kCapacity);
}

struct StateCase {
  const char* music;
  int tempo, octave, length;
  MusicState::Articulation articulation;
  bool background;
};

TEST(MusicString, SettingsChangeTheState) {
  using A = MusicState::Articulation;
  // Steps with < and > stop at the ends of the range instead of failing: from octave 4, three
  // steps up stay at 6 and five steps down stay at 0. Naming an octave outside the range, as in
  // O7, is refused.
  const std::vector<StateCase> cases = {
      {"", 120, 4, 4, A::Normal, false},
      {"T90", 90, 4, 4, A::Normal, false},
      {"O2L16", 120, 2, 16, A::Normal, false},
      {"MB", 120, 4, 4, A::Normal, true},
      {"MBMF", 120, 4, 4, A::Normal, false},
      {"ML", 120, 4, 4, A::Legato, false},
      {"MS", 120, 4, 4, A::Staccato, false},
      {"MSMN", 120, 4, 4, A::Normal, false},
      {">>", 120, 6, 4, A::Normal, false},
      {">>>", 120, 6, 4, A::Normal, false},
      {"<<<<<", 120, 0, 4, A::Normal, false},
      {"C8D16", 120, 4, 4, A::Normal, false},  // lengths given with notes are for that note
      {"T32T255", 255, 4, 4, A::Normal, false},
      {kEndOfGameTune, 120, 2, 16, A::Normal, false},
  };
  for (const StateCase& c : cases) {
    // Only the returned state is looked at; strings such as T90 produce no sounds at all.
    const MusicState s = ParseMusicString(c.music, MusicState{}).state;
    EXPECT_EQ(s.tempo, c.tempo) << c.music;
    EXPECT_EQ(s.octave, c.octave) << c.music;
    EXPECT_EQ(s.length, c.length) << c.music;
    EXPECT_EQ(s.articulation, c.articulation) << c.music;
    EXPECT_EQ(s.background, c.background) << c.music;
  }
}

TEST(MusicString, StateCarriesIntoTheNextString) {
  const MusicState afterTempo = ParseMusicString("T90", MusicState{}).state;
  // A quarter at tempo 90 lasts 240 / (90 * 4) = 2/3 s, so the divisor 360 shows that the tempo
  // came from the earlier string.
  ExpectSounds(SoundsOf(ParseMusicString("O2A", afterTempo)),
               {T(440, 0.875 * 240 / 360), R(0.125 * 240 / 360)}, "after T90");
  // Parsed from afterTempo, not from a fresh state, so tempo 90 has to survive two strings. An
  // eighth then lasts 240 / (90 * 8) = 1/3 s, of which staccato sounds 0.25 s.
  const MusicState afterAll = ParseMusicString("MBMSO1L8", afterTempo).state;
  const Tune next = ParseMusicString("A", afterAll);
  ExpectSounds(SoundsOf(next), {T(220, 0.75 * 240 / 720), R(0.25 * 240 / 720)}, "after MS");
  // The string "A" names no mode, so the flag can only come from the carried state.
  EXPECT_TRUE(next.sounds[0].background);
}

TEST(MusicString, SoundsCarryTheModeTheyWereWrittenIn) {
  const Tune tune = ParseMusicString("O2CMBDMFE", MusicState{});
  // Two entries for each of C, D and E: a note's rest carries the same flag as its tone, and MB or
  // MF affects only the notes after it.
  const std::vector<bool> expected = {false, false, true, true, false, false};
  ASSERT_EQ(tune.sounds.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tune.sounds[i].background, expected[i]) << "sound " << i;
  }
}

TEST(MusicString, FaultyStringsAreIllegalFunctionCalls) {
  // Beyond plain range errors, the list holds sharps and flats the notes do not have (B#, F-), a
  // blank between notes, a byte above 127 that is negative where char is signed, and a number too
  // long for an int. The last two strings start with playable notes, so a late fault must refuse
  // the whole string.
  const std::vector<const char*> faulty = {
      "O7",    "O9",
      "O",     "OX",
      "O-1",   "L0",
      "L65",   "L",
      "T31",   "T256",
      "T",     "T0",
      "TX",    "B+",
      "B#",    "E+",
      "E#",    "C-",
      "F-",    "O2C++",
      "C+-",   "C0",
      "C65",   "C99",
      "N85",   "N",
      "P0",    "P65",
      "P",     "M",
      "MX",    "MC",
      "X",     "H",
      "Z",     "9",
      " ",     "C D",
      "+",     "#",
      "-",     ".",
      "C.+",   ";",
      "\x80",  "T99999999999999999999999",
      "O2CO7", "L16O2CL16CL16CL16CL16EL16AL16GL16EL16CO1L16GL16GL16GL16GO2L16CO1L16AO2L16C!",
  };
  for (const char* music : faulty) {
    try {
      ParseMusicString(music, MusicState{});
      // Records the failure without leaving the loop, so the remaining strings are still tried.
      ADD_FAILURE() << "accepted \"" << music << "\"";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.text(), "Illegal function call") << music;
    }
  }
}

TEST(MusicString, OutOfRangeStartingStateIsRefusedNotPlayed) {
  MusicState broken;
  broken.octave = 9;
  EXPECT_THROW(ParseMusicString("C", broken), PlatformError);
  // Reset before each check so that exactly one field is out of range and it alone causes the
  // refusal.
  broken = MusicState{};
  broken.tempo = 0;
  EXPECT_THROW(ParseMusicString("C", broken), PlatformError);
  broken = MusicState{};
  broken.length = 0;
  EXPECT_THROW(ParseMusicString("C", broken), PlatformError);
}

// Semitones count from 0 for C to 11 for B.
struct PitchCase {
  int octave, semitone, hz;
};

TEST(MusicString, PitchTable) {
  // The values fit octave 6 halved once per octave down and rounded to whole hertz, halves upward:
  // 6645 / 2 = 3322.5 gives 3323, and 5920 / 64 = 92.5 gives 93.
  const std::vector<PitchCase> cases = {
      {6, 0, 4186}, {6, 1, 4435},  {6, 2, 4699}, {6, 3, 4978}, {6, 4, 5274},  {6, 5, 5588},
      {6, 6, 5920}, {6, 7, 6272},  {6, 8, 6645}, {6, 9, 7040}, {6, 10, 7459}, {6, 11, 7902},
      {5, 8, 3323}, {5, 10, 3730}, {5, 1, 2218}, {4, 9, 1760}, {3, 1, 554},   {2, 0, 262},
      {2, 4, 330},  {2, 7, 392},   {2, 9, 440},  {1, 7, 196},  {1, 9, 220},   {0, 0, 65},
      {0, 6, 93},   {0, 11, 123},
  };
  for (const PitchCase& c : cases) {
    EXPECT_EQ(NoteFrequency(c.octave, c.semitone), c.hz) << c.octave << "/" << c.semitone;
  }
  EXPECT_THROW(NoteFrequency(7, 0), PlatformError);
  EXPECT_THROW(NoteFrequency(-1, 0), PlatformError);
  EXPECT_THROW(NoteFrequency(2, 12), PlatformError);
}

// The arguments are tempo, length and dots. The undotted time is 240 / (tempo * length), and each
// dot adds half of what the one before added: 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375 for three dots.
TEST(MusicString, NoteLengths) {
  EXPECT_DOUBLE_EQ(NoteSeconds(120, 16, 0), 0.125);
  EXPECT_DOUBLE_EQ(NoteSeconds(120, 4, 0), 0.5);
  EXPECT_DOUBLE_EQ(NoteSeconds(120, 4, 1), 0.75);
  EXPECT_DOUBLE_EQ(NoteSeconds(120, 4, 2), 0.875);
  EXPECT_DOUBLE_EQ(NoteSeconds(120, 4, 3), 0.9375);
  EXPECT_DOUBLE_EQ(NoteSeconds(60, 1, 0), 4.0);
  // Many dots approach twice the length and go no further.
  EXPECT_GT(NoteSeconds(120, 4, 5000), 0.9999);
  // The limit itself is allowed, because the later dots add less than a double can hold and the
  // sum may round to exactly 1.0.
  EXPECT_LE(NoteSeconds(120, 4, 5000), 1.0);
  // Tempo and length are both divisors, so zero has to be refused before the division.
  EXPECT_THROW(NoteSeconds(0, 4, 0), PlatformError);
  EXPECT_THROW(NoteSeconds(120, 0, 0), PlatformError);
}

}  // namespace
}  // namespace keth
