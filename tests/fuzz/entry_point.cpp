// The entry point libFuzzer (or the corpus replay of replay_main.cpp) calls with each input,
// for every fuzz target: the input's bytes go to the target's FuzzOne.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keth::fuzz::Input in(data, size);
  keth::fuzz::FuzzOne(in);
  return 0;
}
