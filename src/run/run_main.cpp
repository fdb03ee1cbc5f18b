#include "run/run_main.hpp"

#include "run/diag.hpp"

namespace tav {
int run_main(int, char**) {
  console_free("TAV");
  return 0;
}
}  // namespace tav
