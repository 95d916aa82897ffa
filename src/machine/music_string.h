// Music strings: the compact note language of PlayTune, read into the tones and silences
// it stands for and the music state it leaves behind, before anything is played.
#pragma once

#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/sound_queue.h"

namespace keth {

// The elements understood, read left to right with no separators. A number is a run of
// decimal digits. Lower-case letters are read like capitals.
//
//   "MB" / "MF"     play the following sounds, and those of later calls, in the background
//                   (queued, the call returns at once) / in the foreground (the call waits)
//   "MN" "ML" "MS"  articulation: normal (tone 7/8 of the note, then silence 1/8), legato
//                   (tone for the whole note), staccato (tone 3/4, then silence 1/4)
//   "T" n           tempo, n quarter notes per minute, 32..255
//   "O" n           octave, 0..6 (octave 2 holds middle C)
//   "L" n           default note length, 1/n of a whole note, 1..64
//   ">" "<"         one octave up / down; stays at 6 / 0 at the ends of the range
//   "A".."G"        a note in the current octave, then optionally "+" or "#" (a semitone
//                   up) or "-" (a semitone down), a length n (1..64) for this note only,
//                   and dots (each adds half of the previous addition to the length).
//                   B and E cannot be raised, C and F cannot be lowered.
//   "N" n           note number n, 1..84 (1 = C of octave 0), at the default length;
//                   0 is a silence of that length; dots may follow
//   "P" n           a silence of length n, 1..64; dots may follow
//
// Anything else, a value out of range or a missing number is a fault.

// One sound of a tune and whether it was written in background mode.
struct TuneSound {
  Sound sound;
  bool background = false;
};

// What a whole music string stands for.
struct Tune {
  std::vector<TuneSound> sounds;  // in playing order
  MusicState state;               // the music state once the string has been read
};

// Reads `music` starting from `state`. A faulty string throws
// PlatformError("Illegal function call"); nothing of it has then been played or changed.
Tune ParseMusicString(const std::string& music, const MusicState& state);

// The pitch in whole hertz of a semitone (0 = C .. 11 = B) of an octave (0..6).
int NoteFrequency(int octave, int semitone);

// How long a note of length n (1/n of a whole note) lasts at a tempo, with its dots.
double NoteSeconds(int tempo, int length, int dots);

}  // namespace keth
