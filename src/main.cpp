// Entry point. The hosts are not wired up yet; this placeholder is replaced by the real
// host selection.
#include <cstdio>

int main() {
  std::fputs("keth: no host is built yet\n", stderr);
  return 2;
}
