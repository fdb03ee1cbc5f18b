// The hydrodynamic fields the hydraulic structures act on, bound once per call of a structure
// hook (the structures sit below the flow module and take its fields as views).
#pragma once
#include "structures/struct_terms.hpp"

namespace tav {

StructFlowFields flow_struct_fields();

}  // namespace tav
