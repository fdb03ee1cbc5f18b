// Hydraulic structures as the wetting and drying sees them: the cells of the tide gates, weirs
// and culverts, whose wet state links the water on their two sides, and the gate and weir cells
// that are closed at the current time. Filled by the structures set-up; empty without structures.
#pragma once
#include "base/array.hpp"

namespace tav {

struct StructVars {
  int ncells = 0;      // cells of tide gates, weirs and culverts
  Array1<int> cells;   // their active cell numbers
  int nclosed = 0;     // gate and weir cells closed at the current time
  Array1<int> closed;  // their active cell numbers
};
extern StructVars structs;

// Sets the tide gates and weirs for the current time: the cells of closed structures get wet
// flag 0 in iwet.
void struct_gate_state(View1<int> iwet);

// Copies the flags `from` of every structure cell and of its neighbours into `to`, so that water
// on either side of a structure counts as connected through it.
void struct_wet_copy(View1<const int> from, View1<int> to);

}  // namespace tav
