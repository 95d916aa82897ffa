// The transposition table: what earlier searches found about positions (a bound on the
// score, the depth it holds for, the best move), in buckets of four entries; its size is
// set in megabytes and never grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace keth::engine {

enum class Bound : std::uint8_t { None = 0, Upper = 1, Lower = 2, Exact = 3 };

struct TableEntry {
  std::uint64_t key = 0;
  std::int16_t score = 0;
  std::uint8_t depth = 0;
  Bound bound = Bound::None;
  std::uint8_t move = 0;  // 1 + the index of the best move in the generated list; 0 none
  std::uint8_t age = 0;
  std::uint8_t unused[2] = {0, 0};
};

class TranspositionTable {
 public:
  // `megabytes` is clamped to 1..4096.
  explicit TranspositionTable(std::size_t megabytes = 32);
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  void Resize(std::size_t megabytes);
  void Clear();
  // A new search: older entries are replaced first.
  void NextAge() { ++age_; }

  // The entry for `key`, or nothing.
  const TableEntry* Find(std::uint64_t key) const;
  // Asks the processor to fetch the bucket of `key` ahead of a Find or Store.
  void Prefetch(std::uint64_t key) const { __builtin_prefetch(&buckets_[key & mask_]); }
  void Store(std::uint64_t key, int score, int depth, Bound bound, int moveIndex);

  std::size_t bytes() const { return count_ * sizeof(Bucket); }
  // How full the table is, in thousandths, from a sample of its buckets.
  int PerMille() const;

 private:
  struct Bucket {
    TableEntry entries[4];
  };
  struct Free {
    void operator()(Bucket* buckets) const;
  };
  // Aligned to 2 MB and, where the system allows, on huge pages: the searches reach all
  // over the table, and with small pages the lookups of page addresses cost more than
  // the entries.
  std::unique_ptr<Bucket[], Free> buckets_;
  std::size_t count_ = 0;
  std::uint64_t mask_ = 0;
  std::uint8_t age_ = 0;
};

}  // namespace keth::engine
