// Program entry: the run, with every failure turned into a message, a pause for the user (never
// waiting when input is exhausted) and exit status 1.
#include <malloc.h>

#include "run/run_main.hpp"

int main(int argc, char** argv) {
  // Blocks of 128 KB and more (every whole-grid array) are mapped on their own and go back to the
  // system when freed. Left to itself, glibc raises that threshold past each such block freed, so
  // that later arrays of that size come from the heap, where freed blocks stay held and a run's
  // set-up and its arrays add up in its peak resident memory. A fixed threshold keeps the peak to
  // what the run holds at once.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  return tav::run_protected([&] { return tav::run_main(argc, argv); });
}
