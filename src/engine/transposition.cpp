// Bucket lookup and the replacement rule: an entry of the same position is overwritten
// unless it holds a deeper result of this search; otherwise the shallowest or oldest goes.
#include "engine/transposition.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace keth::engine {

// Keeps search results in a fixed array of buckets, the low bits of a key choosing the bucket.
// NewSearch numbers the searches, and an entry counts only if its number is not below `oldest_`,
// so raising that hides old entries without touching them. Find and Store both look at the four
// entries of one bucket; nothing spills into another.
TranspositionTable::TranspositionTable(std::size_t megabytes) {
  Resize(megabytes);
}

void TranspositionTable::Free::operator()(Bucket* buckets) const {
  std::free(buckets);
}

void TranspositionTable::Resize(std::size_t megabytes) {
  megabytes = std::clamp<std::size_t>(megabytes, 1, 4096);
  // Doubling gives a power of two, so that `mask_` can replace a division. The size is therefore
  // rounded down: 3 megabytes asked for give 2.
  std::size_t count = 1;
  while (count * 2 * sizeof(Bucket) <= megabytes * 1024 * 1024) count *= 2;
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  const std::size_t bytes = count * sizeof(Bucket);
  const std::size_t alignment = bytes >= kHugePage ? kHugePage : alignof(Bucket);
  buckets_.reset();
  // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up.
  void* memory = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Only a hint, so its result is not looked at: the table works with small pages too.
  if (alignment == kHugePage) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  buckets_.reset(static_cast<Bucket*>(memory));
  count_ = count;
  mask_ = count - 1;
  // The memory comes raw; this makes each entry one with no bound, which Valid rejects.
  for (std::size_t i = 0; i < count_; ++i) new (&buckets_[i]) Bucket{};
  generation_ = 0;
  oldest_ = 0;
}

void TranspositionTable::Clear() {
  std::fill(buckets_.get(), buckets_.get() + count_, Bucket{});
  generation_ = 0;
  oldest_ = 0;
}

void TranspositionTable::NewSearch(bool fresh) {
  if (generation_ == 0xFFFF) Clear();  // the numbers would start again below old entries
  ++generation_;
  if (fresh) oldest_ = generation_;
}

// The pointer leads into the table itself, so a later Store may change what it shows: read it
// before searching on.
const TableEntry* TranspositionTable::Find(std::uint64_t key) const {
  const Bucket& bucket = buckets_[key & mask_];
  for (const TableEntry& entry : bucket.entries) {
    if (entry.key == key && Valid(entry)) return &entry;
  }
  return nullptr;
}

void TranspositionTable::Store(std::uint64_t key, int score, int depth, Bound bound,
                               int moveIndex) {
  Bucket& bucket = buckets_[key & mask_];
  TableEntry* target = nullptr;
  for (TableEntry& entry : bucket.entries) {
    if (entry.key == key && Valid(entry)) {
      target = &entry;
      break;
    }
  }
  if (target != nullptr) {
    const bool keepDeeper =
        target->generation == generation_ && target->depth > depth && bound != Bound::Exact;
    if (keepDeeper) return;
    // A result without a move keeps the one known before, which still helps ordering.
    if (moveIndex < 0) moveIndex = target->move - 1;
  } else {
    // The entry worth least: of an older search, then the shallowest.
    auto worth = [&](const TableEntry& e) {
      // An entry of depth 20 from an older search is worth -236 and goes before one of depth 3
      // from this search.
      return !Valid(e) ? -1000 : e.depth - (e.generation == generation_ ? 0 : 256);
    };
    target = &bucket.entries[0];
    for (TableEntry& entry : bucket.entries) {
      if (worth(entry) < worth(*target)) target = &entry;
    }
  }
  target->key = key;
  target->score = static_cast<std::int16_t>(score);
  target->depth = static_cast<std::uint8_t>(std::clamp(depth, 0, 255));
  target->bound = bound;
  // Zero stands for no move, so indices shift by one, and one above 254 would not fit the byte.
  target->move = static_cast<std::uint8_t>(moveIndex < 0 || moveIndex > 254 ? 0 : moveIndex + 1);
  target->generation = generation_;
}

int TranspositionTable::PerMille() const {
  const std::size_t sample = std::min<std::size_t>(count_, 250);
  int used = 0;
  for (std::size_t i = 0; i < sample; ++i) {
    for (const TableEntry& entry : buckets_[i].entries)
      used += Valid(entry) && entry.generation == generation_;
  }
  return static_cast<int>(used * 1000 / (sample * 4));
}

}  // namespace keth::engine
