#include "output/hotstart.hpp"

namespace tav {

HotVars hot;

void hot_default() {
  hot.cold_start = true;
  hot.hot_out_on = false;
  hot.hot_time = -1;
  hot.hot_out_file = "Hot_Start.h5";
}

}  // namespace tav
