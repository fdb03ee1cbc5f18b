#include "grid/grid_vars.hpp"

namespace tav {

GridVars grid;

}  // namespace tav
