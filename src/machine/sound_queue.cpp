// The speaker's lock-free queue of 38 sounds between the game thread and the player.
#include "machine/sound_queue.h"

namespace keth {

namespace {
constexpr std::size_t kSlots = SoundQueue::kCapacity + 1;
}

bool SoundQueue::TryPush(const Sound& sound) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t next = (tail + 1) % kSlots;
  if (next == head_.load(std::memory_order_acquire)) return false;
  ring_[tail] = sound;
  tail_.store(next, std::memory_order_release);
  return true;
}

bool SoundQueue::TryPop(Sound& sound) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return false;
  sound = ring_[head];
  head_.store((head + 1) % kSlots, std::memory_order_release);
  return true;
}

std::size_t SoundQueue::Size() const {
  const std::size_t head = head_.load(std::memory_order_acquire);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  return (tail + kSlots - head) % kSlots;
}

void SoundQueue::Clear() {
  head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace keth
