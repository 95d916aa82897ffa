// The transposition table: for positions searched, a bound on the score, its depth and the
// best move, in buckets of four; its size is set in megabytes and never grows.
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
  std::uint8_t unused = 0;
  std::uint16_t generation = 0;  // the search that stored it
};

class TranspositionTable {
 public:
  // `megabytes` is clamped to 1..4096.
  explicit TranspositionTable(std::size_t megabytes = 32);
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  void Resize(std::size_t megabytes);
  void Clear();
  // A new search. Entries of earlier searches are replaced first; with `fresh` they are
  // not found either, so the search runs exactly as on an empty table (without the cost
  // of emptying it).
  void NewSearch(bool fresh);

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
  bool Valid(const TableEntry& entry) const {
    return entry.bound != Bound::None && entry.generation >= oldest_;
  }

  std::uint64_t mask_ = 0;
  std::uint16_t generation_ = 0;  // the search under way
  std::uint16_t oldest_ = 0;      // entries of searches before this one are not found
};

}  // namespace keth::engine
