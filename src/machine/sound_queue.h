// The speaker's queue: 38 tones and silences waiting to be played, written by the game
// thread (PlayTune, Beep) and read by the host's player (audio callback or virtual clock).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace keth {

struct Sound {
  enum class Kind { Tone, Rest, Beep };
  Kind kind = Kind::Rest;
  double hz = 0.0;       // tones and beeps
  double seconds = 0.0;  // how long the sound lasts
};

// Single producer, single consumer; no locks, so an audio callback may pop.
class SoundQueue {
 public:
  static constexpr std::size_t kCapacity = 38;

  bool TryPush(const Sound& sound);  // producer; false when full
  bool TryPop(Sound& sound);         // consumer; false when empty
  std::size_t Size() const;
  bool Full() const { return Size() >= kCapacity; }
  bool Empty() const { return Size() == 0; }
  // Drops every entry. Only while the consumer is stopped (the host locks its audio).
  void Clear();

 private:
  std::array<Sound, kCapacity + 1> ring_{};
  std::atomic<std::size_t> head_{0};  // next to pop
  std::atomic<std::size_t> tail_{0};  // next to push
};

}  // namespace keth
