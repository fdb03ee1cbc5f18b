// Program entry. A fatal error has already been reported on the console and in the log when it
// arrives here: pause for the user (never waiting when input is exhausted) and exit with status 1.
#include "base/fatal.hpp"
#include "common/diag.hpp"
#include "run/run_main.hpp"

int main(int argc, char** argv) {
  try {
    return tav::run_main(argc, argv);
  } catch (const tav::FatalError&) {
    tav::diag_log_close();
    tav::diag_pause();
    return 1;
  }
}
