// Initial-condition and hot-start settings of the flow run: whether the run starts from a stored
// solution, the model time of that solution, and the hot-start output file.
#pragma once
#include <string>

#include "base/types.hpp"

namespace tav {

struct HotVars {
  bool cold_start = true;                     // no initial or hot-start solution is read
  real hot_time = -1;                         // time of the start solution [h], -1 on a cold start
  bool hot_out_on = false;                    // hot-start files are written during the run
  std::string hot_out_file = "Hot_Start.h5";  // hot-start output file
};
extern HotVars hot;

// Defaults: cold start, no hot-start output.
void hot_default();

}  // namespace tav
