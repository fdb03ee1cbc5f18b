// Program entry: the run, with every failure turned into a message, a pause for the user (never
// waiting when input is exhausted) and exit status 1.
#include "run/run_main.hpp"

int main(int argc, char** argv) {
  return tav::run_protected([&] { return tav::run_main(argc, argv); });
}
